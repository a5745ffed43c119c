package jp.korbastelin.engine;

/**
 * The engine's side of the host application. The host forwards its GL surface, frames,
 * touches, life cycle and back key here; the game's own calls to the host and the host's
 * answers go through the game's bridge classes instead.
 *
 * <p>Using this class loads the native library, which creates the game's application
 * object; the first {@link #surfaceCreated} starts it. Hand in the folders and the language
 * before that. Every method must be called on the render thread (the thread the surface's
 * GL context is current on; with a GLSurfaceView, its renderer callbacks and
 * {@code queueEvent}). A call that has nothing to act on (a frame before the first surface,
 * anything after {@link #shutdown}) does nothing and logs one line.
 *
 * <p>Touch positions are in surface pixels, y measured down from the top; one call may
 * carry several fingers (the arrays are parallel).
 */
public final class EngineRenderer {
    /** The native library, as {@code System.loadLibrary} names it. */
    public static final String LIBRARY = "quindlevarsol_jni";

    static {
        System.loadLibrary(LIBRARY);
    }

    private EngineRenderer() {}

    /** Folder of the game's resources on the device's file system. Before start-up only. */
    public static native void setResourceFolder(String path);

    /** Writable folder for the game's files (settings, screenshots). Before start-up only. */
    public static native void setDataFolder(String path);

    /** The device's locale, such as "ja" or "en-US". */
    public static native void setDeviceLanguage(String locale);

    /**
     * A surface with a new GL context, in pixels. The first one starts the application; each
     * later one means the previous context was lost, and the game goes on where it was.
     */
    public static native void surfaceCreated(int width, int height);

    /** The surface changed its size, in pixels. */
    public static native void surfaceChanged(int width, int height);

    /** Runs and draws one frame; the engine measures the time since the previous one. */
    public static native void drawFrame();

    public static native void touchesBegan(int[] ids, float[] xs, float[] ys);

    public static native void touchesMoved(int[] ids, float[] xs, float[] ys);

    public static native void touchesEnded(int[] ids, float[] xs, float[] ys);

    public static native void touchesCancelled(int[] ids, float[] xs, float[] ys);

    /** The application goes to the background; the game's settings are saved. */
    public static native void pause();

    /** The application is back in the foreground. */
    public static native void resume();

    /**
     * The player pressed the back key. True when the game handled it; otherwise the host
     * does its default (leaving the application).
     */
    public static native boolean backKey();

    /**
     * Saves the settings and ends the engine for the rest of the process. Call it with the
     * surface's context still current, and only when the process is about to end: a new
     * activity in the same process needs the living engine (its surface is a new context).
     */
    public static native void shutdown();
}
