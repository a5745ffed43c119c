package jp.korbastelin.GameUtils.Rewards;

/** Reports whether the player completed a tweet (render thread only). */
public final class TwitterRewardHelper {
    private TwitterRewardHelper() {}

    public static native void tweetCompleted(boolean done);
}
