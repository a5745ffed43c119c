package jp.korbastelin.GameUtils.Rewards;

/** Reports whether the player met the quota for a hint (render thread only). */
public final class HintHelper {
    private HintHelper() {}

    public static native void hintNormCompleted(boolean done);
}
