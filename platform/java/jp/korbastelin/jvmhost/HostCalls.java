package jp.korbastelin.jvmhost;

import java.util.ArrayList;
import java.util.List;

/** What the host classes received, and what they answer. Main thread only, like the bridge. */
public final class HostCalls {
    private static final List<String> calls = new ArrayList<>();

    /** Answers of the boolean and string host methods. */
    public static boolean connected = false;
    public static boolean permissionHeld = false;
    public static boolean permissionRequested = false;
    public static boolean videoAvailable = false;
    public static boolean videoStarted = false;
    public static String videoAdType = "";
    /** When set, every host method throws instead of answering. */
    public static boolean throwing = false;

    private HostCalls() {}

    /** Records one call as "name(arg,arg)"; throws when the test asks for failures. */
    public static void record(String name, Object... arguments) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int i = 0; i < arguments.length; ++i) {
            if (i > 0) line.append(',');
            line.append(arguments[i]);
        }
        calls.add(line.append(')').toString());
        if (throwing) throw new IllegalStateException("host failure in " + name);
    }

    /** The calls recorded since the last take, oldest first. */
    public static List<String> take() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    /** Back to no calls, every answer false or empty, no failures. */
    public static void reset() {
        calls.clear();
        connected = permissionHeld = permissionRequested = videoAvailable = videoStarted = false;
        videoAdType = "";
        throwing = false;
    }
}
