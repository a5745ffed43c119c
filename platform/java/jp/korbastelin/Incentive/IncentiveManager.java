package jp.korbastelin.Incentive;

import jp.korbastelin.jvmhost.HostCalls;

/** The rewarded-video manager as the game calls it; see HostCalls for what it records. */
public final class IncentiveManager {
    private IncentiveManager() {}

    public static boolean isEnableShowVideoAdStir() {
        HostCalls.record("isEnableShowVideoAdStir");
        return HostCalls.videoAvailable;
    }

    public static boolean showVideoAdStir() {
        HostCalls.record("showVideoAdStir");
        return HostCalls.videoStarted;
    }

    public static String getIncentiveVideoAdType() {
        HostCalls.record("getIncentiveVideoAdType");
        return HostCalls.videoAdType;
    }

    /** Reports the end of a rewarded video to the game (render thread only). */
    public static native void videoAdCompleted(boolean completed);
}
