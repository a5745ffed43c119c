package jp.korbastelin.bridgetest;

/**
 * The bridge against a host that lacks its methods: the main class exists without them and
 * the rewarded-video class is missing altogether. Every call gives its fallback, logs the
 * failed lookup and leaves no Java error pending.
 */
public final class MissingHostTest {
    public static void main(String[] args) {
        Checks checks = new Checks();
        String[][] cases = {
            // bridge function, arguments, fallback, what the lookup failure names
            {"setWindowSize", "568", "320", "", "Quindlevarsol.setWindowSize(FF)V not found"},
            {"onSceneEnter", "1", "", "", "Quindlevarsol.onSceneEnter(I)V not found"},
            {"checkShowPopUp", "", "", "", "checkShowHouseAdPopUp()V not found"},
            {"rankingShowLeaderBoard", "1", "", "", "rankingShowLeaderBoard(I)V not found"},
            {"rankingReportScore", "10", "1", "", "rankingReportScore(JI)V not found"},
            {"launchWebView", "review", "", "", "launchWebView(Ljava/lang/String;)V not found"},
            {"launchTwitterWithMessage", "hi", "", "", "launchTwitterWithMessage(Ljava/lang/String;)V"},
            {"launchTwitterWithImage", "hi", "result.png", "",
             "launchTwitterWithImage(Ljava/lang/String;Ljava/lang/String;)V not found"},
            {"reportFlurryWithGameCount", "1", "", "", "reportFlurryWithGameCount(I)V not found"},
            {"reportFlurryWithEvent", "T_GAME_START", "", "", "reportFlurryWithEvent(Ljava/lang/String;)V"},
            {"showInterstitialAdWithCount", "1", "", "", "showOptionalAd(I)V not found"},
            {"showInterstitialAdEveryTime", "", "", "", "showOptionalAdRank()V not found"},
            {"showIndicator", "", "", "", "showIndicator()V not found"},
            {"hideIndicator", "", "", "", "hideIndicator()V not found"},
            {"getIsConnected", "", "", "false", "getIsConnected()Z not found"},
            {"permissionCheckExternalStorage", "", "", "false", "permissionCheckExternalStorage()Z"},
            {"requestPermissionExternalStorage", "", "", "false", "requestPermissionExternalStorage()Z"},
            {"isEnableShowVideoAdStir", "", "", "false",
             "class jp/korbastelin/Incentive/IncentiveManager not found (for isEnableShowVideoAdStir()Z)"},
            {"showVideoAdStir", "", "", "false", "IncentiveManager not found (for showVideoAdStir()Z)"},
            {"getIncentiveVideoAdType", "", "", "",
             "IncentiveManager not found (for getIncentiveVideoAdType()Ljava/lang/String;)"},
        };
        // A Java error left pending by a lookup would be thrown out of NativeDriver.call and
        // end this program; -Xcheck:jni also reports JNI calls made with one pending.
        NativeDriver.takeLog();
        for (String[] c : cases) {
            checks.equal(c[0] + " gives its fallback", c[3], NativeDriver.call(c[0], c[1], c[2]));
            checks.contains(c[0] + " logs the failed lookup", NativeDriver.takeLog(), c[4]);
        }
        System.exit(checks.finish());
    }
}
