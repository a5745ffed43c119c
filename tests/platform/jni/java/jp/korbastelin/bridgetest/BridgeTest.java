package jp.korbastelin.bridgetest;

import java.util.List;

import jp.korbastelin.GameUtils.Rewards.HintHelper;
import jp.korbastelin.GameUtils.Rewards.TwitterRewardHelper;
import jp.korbastelin.Incentive.IncentiveManager;
import jp.korbastelin.Quindlevarsol.Quindlevarsol;
import jp.korbastelin.jvmhost.HostCalls;

/** The bridge against the recording host classes: calls, answers, failures and callbacks. */
public final class BridgeTest {
    /** Outside the basic plane (surrogate pairs in Java) and Japanese text. */
    private static final String SHARE_TEXT = "120m \uD83C\uDF89 \u30DC\u30FC\u30EB\uD83D\uDE80";
    private static final float FRAME = 0.02f;

    private final Checks checks = new Checks();

    public static void main(String[] args) {
        BridgeTest test = new BridgeTest();
        test.callsReachTheirMethods();
        test.answersComeBack();
        test.noLocalReferenceIsLeft();
        test.throwingHostGivesFallbacks();
        test.callbacksWithoutScenePostNothing();
        test.callbacksPostAfterTheirDelay();
        test.quotaCallbacks();
        test.windowSize();
        NativeDriver.stopEngine();
        System.exit(test.checks.finish());
    }

    /** Calls a void bridge function; returns what the host recorded. */
    private List<String> callVoid(String name, String a, String b) {
        HostCalls.take();
        checks.equal(name + " answers nothing", "", NativeDriver.call(name, a, b));
        return HostCalls.take();
    }

    private void callsReachTheirMethods() {
        String[][] cases = {
            // bridge function, first argument, second argument, the host's record
            {"setWindowSize", "568", "320.5", "setWindowSize(568.0,320.5)"},
            {"onSceneEnter", "7", "", "onSceneEnter(7)"},
            {"checkShowPopUp", "", "", "checkShowHouseAdPopUp()"},
            {"rankingShowLeaderBoard", "1", "", "rankingShowLeaderBoard(1)"},
            // A score beyond 32 bits must cross as a Java long.
            {"rankingReportScore", "5000000123", "1", "rankingReportScore(5000000123,1)"},
            {"rankingReportScore", "-2147483648", "1", "rankingReportScore(-2147483648,1)"},
            {"launchWebView", "review", "", "launchWebView(review)"},
            {"launchTwitterWithMessage", SHARE_TEXT, "", "launchTwitterWithMessage(" + SHARE_TEXT + ")"},
            {"launchTwitterWithImage", SHARE_TEXT, "result.png",
             "launchTwitterWithImage(" + SHARE_TEXT + ",result.png)"},
            {"reportFlurryWithGameCount", "12", "", "reportFlurryWithGameCount(12)"},
            {"reportFlurryWithEvent", "T_GAME_START", "", "reportFlurryWithEvent(T_GAME_START)"},
            {"showInterstitialAdWithCount", "4", "", "showOptionalAd(4)"},
            {"showInterstitialAdEveryTime", "", "", "showOptionalAdRank()"},
            {"showIndicator", "", "", "showIndicator()"},
            {"hideIndicator", "", "", "hideIndicator()"},
        };
        NativeDriver.takeLog();
        for (String[] c : cases) {
            checks.equal(c[0] + " reaches " + c[3], List.of(c[3]), callVoid(c[0], c[1], c[2]));
        }
        checks.equal("successful calls log no problem", "", problems(NativeDriver.takeLog()));
    }

    private void answersComeBack() {
        String[][] cases = {
            {"getIsConnected", "getIsConnected()"},
            {"permissionCheckExternalStorage", "permissionCheckExternalStorage()"},
            {"requestPermissionExternalStorage", "requestPermissionExternalStorage()"},
            {"isEnableShowVideoAdStir", "isEnableShowVideoAdStir()"},
            {"showVideoAdStir", "showVideoAdStir()"},
        };
        for (boolean answer : new boolean[] {true, false}) {
            HostCalls.connected = HostCalls.permissionHeld = HostCalls.permissionRequested = answer;
            HostCalls.videoAvailable = HostCalls.videoStarted = answer;
            for (String[] c : cases) {
                HostCalls.take();
                checks.equal(c[0] + " answers " + answer, String.valueOf(answer),
                             NativeDriver.call(c[0], "", ""));
                checks.equal(c[0] + " reaches its method", List.of(c[1]), HostCalls.take());
            }
        }
        HostCalls.videoAdType = "AdStir " + SHARE_TEXT;
        checks.equal("getIncentiveVideoAdType returns the host's text", HostCalls.videoAdType,
                     NativeDriver.call("getIncentiveVideoAdType", "", ""));
        HostCalls.reset();
    }

    /**
     * Many calls inside one native frame: a local reference left behind by each would exceed
     * the frame's capacity, which -Xcheck:jni reports (and the test's output check fails on).
     */
    private void noLocalReferenceIsLeft() {
        String[][] cases = {
            {"launchTwitterWithImage", SHARE_TEXT, "result.png"},
            {"getIncentiveVideoAdType", "", ""},
            {"getIsConnected", "", ""},
            {"onSceneEnter", "1", ""},
        };
        HostCalls.videoAdType = "adstir";
        for (String[] c : cases) {
            NativeDriver.callRepeatedly(c[0], c[1], c[2], 200);
            checks.equal(c[0] + " 200 times in one native call", 200, HostCalls.take().size());
        }
        HostCalls.throwing = true;
        NativeDriver.callRepeatedly("showVideoAdStir", "", "", 200);
        checks.equal("a throwing method 200 times in one native call", 200, HostCalls.take().size());
        HostCalls.reset();
        NativeDriver.takeLog();
    }

    private void throwingHostGivesFallbacks() {
        String[] functions = {"getIsConnected", "permissionCheckExternalStorage",
                              "requestPermissionExternalStorage", "isEnableShowVideoAdStir",
                              "showVideoAdStir"};
        HostCalls.connected = HostCalls.permissionHeld = HostCalls.permissionRequested = true;
        HostCalls.videoAvailable = HostCalls.videoStarted = true;
        HostCalls.videoAdType = "never seen";
        HostCalls.throwing = true;
        NativeDriver.takeLog();
        for (String function : functions) {
            checks.equal(function + " gives false when the host throws", "false",
                         NativeDriver.call(function, "", ""));
        }
        checks.equal("getIncentiveVideoAdType gives \"\" when the host throws", "",
                     NativeDriver.call("getIncentiveVideoAdType", "", ""));
        checks.equal("a void call survives a throwing host", "",
                     NativeDriver.call("launchTwitterWithMessage", SHARE_TEXT, ""));
        String log = NativeDriver.takeLog();
        checks.contains("the exception is logged with the method", log,
                        "jp/korbastelin/Quindlevarsol/Quindlevarsol.getIsConnected threw");
        checks.contains("the exception's own text is logged", log, "host failure in showVideoAdStir");
        HostCalls.reset();
        // No exception may be left pending: the next call must work normally.
        HostCalls.connected = true;
        checks.equal("the bridge works again after a throwing host", "true",
                     NativeDriver.call("getIsConnected", "", ""));
        HostCalls.reset();
    }

    /** Fires every deferring callback once. */
    private static void fireDeferringCallbacks() {
        Quindlevarsol.showHouseAdPopup();
        Quindlevarsol.requestPermissionsResultExternalStorage(true);
        IncentiveManager.videoAdCompleted(true);
        TwitterRewardHelper.tweetCompleted(true);
    }

    private void callbacksWithoutScenePostNothing() {
        NativeDriver.stopEngine();
        fireDeferringCallbacks();  // no engine at all
        NativeDriver.startEngine(true);
        NativeDriver.advanceFrames(30, FRAME);
        checks.equal("callbacks before the engine exists post nothing", "", NativeDriver.takeEvents());

        NativeDriver.startEngine(false);
        fireDeferringCallbacks();  // an engine, but no running scene
        NativeDriver.advanceFrames(30, FRAME);
        checks.equal("callbacks without a running scene post nothing", "", NativeDriver.takeEvents());
    }

    /** Fires `callback`, then checks nothing arrives within `early` frames and `event` after `late` more. */
    private void deferred(String name, Runnable callback, float dt, int early, int late, String event) {
        NativeDriver.startEngine(true);
        NativeDriver.takeEvents();
        callback.run();
        checks.equal(name + ": nothing inside the host's call", "", NativeDriver.takeEvents());
        NativeDriver.advanceFrames(early, dt);
        checks.equal(name + ": nothing before the delay", "", NativeDriver.takeEvents());
        NativeDriver.advanceFrames(late, dt);
        checks.equal(name + ": posted once after the delay", event, NativeDriver.takeEvents());
        NativeDriver.advanceFrames(30, dt);
        checks.equal(name + ": posted only once", "", NativeDriver.takeEvents());
    }

    private void callbacksPostAfterTheirDelay() {
        // 0.1 s at 0.02 s a frame: 4 frames are too early, 6 are enough.
        deferred("showHouseAdPopup", Quindlevarsol::showHouseAdPopup, FRAME, 4, 2, "housead");
        deferred("videoAdCompleted(true)", () -> IncentiveManager.videoAdCompleted(true), FRAME, 4, 2,
                 "Video_Completed");
        deferred("videoAdCompleted(false)", () -> IncentiveManager.videoAdCompleted(false), FRAME, 4,
                 2, "Video_Completed");
        deferred("tweetCompleted(true)", () -> TwitterRewardHelper.tweetCompleted(true), FRAME, 4, 2,
                 "XXXXX");
        // 1/60 s at 0.01 s a frame: 1 frame is too early, 2 are enough.
        deferred("permission granted",
                 () -> Quindlevarsol.requestPermissionsResultExternalStorage(true), 0.01f, 1, 1,
                 "PermissionsResultExternalStorage=true");
        deferred("permission refused",
                 () -> Quindlevarsol.requestPermissionsResultExternalStorage(false), 0.01f, 1, 1,
                 "PermissionsResultExternalStorage=false");
    }

    private void quotaCallbacks() {
        NativeDriver.startEngine(true);
        NativeDriver.takeEvents();
        NativeDriver.takeLog();
        HintHelper.hintNormCompleted(false);
        TwitterRewardHelper.tweetCompleted(false);
        NativeDriver.advanceFrames(30, FRAME);
        checks.equal("hintNormCompleted(false) and tweetCompleted(false) post nothing", "",
                     NativeDriver.takeEvents());
        String log = NativeDriver.takeLog();
        checks.contains("hintNormCompleted(false) logs", log,
                        "NativeInterface|\u30D2\u30F3\u30C8\u3092\u5F97\u308B\u305F\u3081\u306E"
                            + "\u30CE\u30EB\u30DE\u3092\u3053\u306A\u3057\u3066\u3044\u306A\u3044");
        checks.contains("tweetCompleted(false) logs", log,
                        "NativeInterface|\u30C4\u30A4\u30FC\u30C8\u306E\u30CE\u30EB\u30DE\u3092"
                            + "\u3053\u306A\u3057\u3066\u3044\u306A\u3044");

        HintHelper.hintNormCompleted(true);
        checks.equal("hintNormCompleted(true) posts at once", "ShareDeHint", NativeDriver.takeEvents());
        checks.contains("hintNormCompleted(true) logs", NativeDriver.takeLog(),
                        "NativeInterface|\u30D2\u30F3\u30C8\u3092\u5F97\u308B\u305F\u3081\u306E"
                            + "\u30CE\u30EB\u30DE\u9054\u6210");
    }

    private void windowSize() {
        NativeDriver.stopEngine();
        checks.equal("windowSizeX without an engine", 0.0f, Quindlevarsol.windowSizeX());
        NativeDriver.startEngine(true);  // a 1136 x 640 frame at a design height of 320
        NativeDriver.takeLog();
        checks.equal("windowSizeX is the window width", 568.0f, Quindlevarsol.windowSizeX());
        checks.equal("windowSizeY is the window height", 320.0f, Quindlevarsol.windowSizeY());
        String log = NativeDriver.takeLog();
        checks.contains("windowSizeX logs its name", log, "NativeInterface|windowSizeX\n");
        checks.contains("windowSizeX logs its value", log, "NativeInterface|windowSizeX 568.000000");
        checks.contains("windowSizeY logs its value", log, "NativeInterface|windowSizeY 320.000000");
    }

    /** Lines of `log` that report a problem of the bridge's JNI layer. */
    static String problems(String log) {
        StringBuilder found = new StringBuilder();
        for (String line : log.split("\n")) {
            if (line.startsWith("jni|")) found.append(line).append('\n');
        }
        return found.toString();
    }
}
