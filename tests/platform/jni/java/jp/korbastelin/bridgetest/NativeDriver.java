package jp.korbastelin.bridgetest;

/** Test-only native entry points of the bridge's test library. */
final class NativeDriver {
    static {
        System.loadLibrary("quindlevarsol_jni_test");
    }

    private NativeDriver() {}

    /** A fresh headless engine; with a running (empty) scene when `withScene`. */
    static native void startEngine(boolean withScene);
    /** No engine at all afterwards. */
    static native void stopEngine();
    static native void advanceFrames(int count, float dt);
    /** Custom events delivered since the last take, one per line ("name" or "name=true"). */
    static native String takeEvents();
    /** Log lines since the last take, one per line ("tag|message"). */
    static native String takeLog();
    /** Calls the bridge function `name` with text arguments; its answer as text. */
    static native String call(String name, String a, String b);
    /** Calls `name` `times` times within one native call; the last answer. */
    static native String callRepeatedly(String name, String a, String b, int times);
}
