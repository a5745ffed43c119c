package jp.korbastelin.Quindlevarsol;

import jp.korbastelin.jvmhost.HostCalls;

/** The host's main class as the game calls it; see HostCalls for what it records. */
public final class Quindlevarsol {
    private Quindlevarsol() {}

    public static void setWindowSize(float width, float height) {
        HostCalls.record("setWindowSize", width, height);
    }

    public static void onSceneEnter(int screenCode) { HostCalls.record("onSceneEnter", screenCode); }

    public static void checkShowHouseAdPopUp() { HostCalls.record("checkShowHouseAdPopUp"); }

    public static void rankingShowLeaderBoard(int board) {
        HostCalls.record("rankingShowLeaderBoard", board);
    }

    public static void rankingReportScore(long score, int board) {
        HostCalls.record("rankingReportScore", score, board);
    }

    public static void launchWebView(String key) { HostCalls.record("launchWebView", key); }

    public static void launchTwitterWithMessage(String message) {
        HostCalls.record("launchTwitterWithMessage", message);
    }

    public static void launchTwitterWithImage(String message, String imagePath) {
        HostCalls.record("launchTwitterWithImage", message, imagePath);
    }

    public static void reportFlurryWithGameCount(int gameCount) {
        HostCalls.record("reportFlurryWithGameCount", gameCount);
    }

    public static void reportFlurryWithEvent(String eventName) {
        HostCalls.record("reportFlurryWithEvent", eventName);
    }

    public static void showOptionalAd(int gameCount) { HostCalls.record("showOptionalAd", gameCount); }

    public static void showOptionalAdRank() { HostCalls.record("showOptionalAdRank"); }

    public static void showIndicator() { HostCalls.record("showIndicator"); }

    public static void hideIndicator() { HostCalls.record("hideIndicator"); }

    public static boolean getIsConnected() {
        HostCalls.record("getIsConnected");
        return HostCalls.connected;
    }

    public static boolean permissionCheckExternalStorage() {
        HostCalls.record("permissionCheckExternalStorage");
        return HostCalls.permissionHeld;
    }

    public static boolean requestPermissionExternalStorage() {
        HostCalls.record("requestPermissionExternalStorage");
        return HostCalls.permissionRequested;
    }

    // Callbacks into the game (render thread only).
    public static native float windowSizeX();
    public static native float windowSizeY();
    public static native void showHouseAdPopup();
    public static native void requestPermissionsResultExternalStorage(boolean granted);
}
