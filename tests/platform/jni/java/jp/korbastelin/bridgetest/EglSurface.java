package jp.korbastelin.bridgetest;

/**
 * An offscreen OpenGL ES 2 context made current on the calling thread (the test's own
 * stand-in for a phone's GL surface), from a small native library of the test.
 */
final class EglSurface {
    private EglSurface() {}

    /** Loads the native side; why it cannot be loaded, or "" when it is. */
    static String load() {
        try {
            System.loadLibrary("qv_jvm_egl");
            return "";
        } catch (UnsatisfiedLinkError e) {
            return "the EGL helper library is not built (" + e.getMessage() + ")";
        }
    }

    /** "" when a new context is current on a pbuffer of this size, else why not. */
    static native String open(int width, int height);
    /** Destroys the context, as a phone does with its surface. */
    static native void close();
    /** GL_VERSION and GL_RENDERER of the current context. */
    static native String describe();
    /** The drawn pixels as ARGB, top row first. */
    static native int[] readPixels(int width, int height);
}
