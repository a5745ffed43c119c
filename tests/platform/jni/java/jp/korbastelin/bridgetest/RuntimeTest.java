package jp.korbastelin.bridgetest;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import javax.xml.parsers.DocumentBuilderFactory;
import jp.korbastelin.engine.EngineRenderer;
import jp.korbastelin.jvmhost.HostCalls;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/**
 * The shipped library played by a host on the JVM, as a phone would: a 1136 x 640 surface,
 * frames paced at 60 a second, taps and a stroke in surface pixels, a trip to the background,
 * the back key, a lost GL context and a return to the title. What the game did is read from
 * the host calls it made (the screen codes) and from its settings file. With an offscreen GL
 * context from Mesa the frames are really drawn (and screenshots written); without one the
 * library draws with its null renderer, and the test says so.
 *
 * <p>Arguments: the resource folder, a scratch data folder, the folder for screenshots. The
 * system property qv.renderer=null runs it without a GL context even where there is one.
 */
public final class RuntimeTest {
    private static final int WIDTH = 1136;
    private static final int HEIGHT = 640;
    private static final long FRAME_NANOS = 1_000_000_000L / 60;
    // Button centres on a 1136 x 640 surface in pixels (y down), from the screens' layouts.
    private static final float[] START = {568f, 255.8f};
    private static final float[] LOADING_OK = {836f, 508.4f};
    private static final float[] PAUSE_BACK = {774.5f, 416f};
    private static final float[] PAUSE_TITLE = {537.5f, 416f};

    private final Checks checks = new Checks();
    private final Path dataFolder;
    private final Path screenshotFolder;
    /** Every host call of the run, oldest first. */
    private final List<String> hostCalls = new ArrayList<>();
    private boolean drawing;
    private long nextFrame;

    private RuntimeTest(Path dataFolder, Path screenshotFolder) {
        this.dataFolder = dataFolder;
        this.screenshotFolder = screenshotFolder;
    }

    public static void main(String[] args) throws Exception {
        Path data = Path.of(args[1]);
        emptyFolder(data);  // a fresh installation
        RuntimeTest test = new RuntimeTest(data, Path.of(args[2]));
        test.entryPointsBeforeStartUpDoNothing();
        EngineRenderer.setResourceFolder(args[0]);
        EngineRenderer.setDataFolder(data.toString());
        EngineRenderer.setDeviceLanguage("en-US");
        test.play();
        test.entryPointsAfterShutdownDoNothing();
        if (test.drawing) EglSurface.close();
        System.exit(test.checks.finish());
    }

    // ---- the run -------------------------------------------------------------------------

    private void play() throws Exception {
        openSurface();
        EngineRenderer.surfaceCreated(WIDTH, HEIGHT);
        collectHostCalls();
        checks.equal("the first surface starts the application once", List.of("setWindowSize(568.0,320.0)"),
                     callsNamed("setWindowSize"));
        frames(600);
        checks.equal("the title shows", List.of(1), screenCodes());

        malformedCallsAreRefused();
        tap(START);
        checks.check("START opens the loading screen", framesUntilScreen(8, 120) >= 0, "no screen code 8");
        // OK is enabled once the play scene is built; a tap on the disabled button does nothing.
        int waited = 0;
        while (waited < 600 && !screenCodes().contains(0)) {
            tap(LOADING_OK);
            waited += 2 + frames(30, 0);
        }
        checks.check("OK on the loading screen starts the play scene", screenCodes().contains(0),
                     "no screen code 0 within " + waited + " frames");
        frames(60);

        stroke();
        frames(30);
        BufferedImage playing = screenshot("jvm-play.png");

        EngineRenderer.pause();
        collectHostCalls();
        checks.equal("the background during the run opens the pause menu (the stroke started it)",
                     List.of(1, 8, 0, 4), screenCodes());
        Map<String, String> stored = readSettings();
        checks.equal("the settings file holds the title's visit count", "2", stored.get("int countTitle"));
        checks.equal("the settings file holds isEnding", "false", stored.get("bool isEnding"));
        EngineRenderer.resume();
        frames(10);
        checks.equal("the back key is left to the host", false, EngineRenderer.backKey());
        frames(10);
        checks.equal("the back key changed no screen", List.of(1, 8, 0, 4), screenCodes());

        contextLoss(playing);

        tap(PAUSE_BACK);
        checks.check("the pause menu's back button resumes the same run", framesUntilScreen(0, 30) >= 0,
                     "no screen code 0");
        frames(600);
        checks.equal("no screen changed during the run", List.of(1, 8, 0, 4, 0), screenCodes());

        EngineRenderer.pause();
        EngineRenderer.resume();
        // The button tells the host at once (1), and the title again once it shows (1).
        tap(PAUSE_TITLE);
        checks.check("the pause menu's title button leads back to the title", framesUntilScreen(1, 120) >= 0,
                     "no screen code 1 from the title");
        List<Integer> codes = screenCodes();
        checks.check("screen codes 1, 8 and 0 arrived in that order", codes.size() >= 3
                     && codes.subList(0, 3).equals(List.of(1, 8, 0)), "codes " + codes);
        checks.equal("every screen code of the run", List.of(1, 8, 0, 4, 0, 4, 1, 1), codes);
        checks.equal("one application all along", 1, callsNamed("setWindowSize").size());

        EngineRenderer.shutdown();
        stored = readSettings();
        checks.equal("the settings file counts the second title visit", "3", stored.get("int countTitle"));
        checks.equal("the title consumed isEnding", "false", stored.get("bool isEnding"));
    }

    /** A surface with a GL context when Mesa gives one, else none (the null renderer). */
    private void openSurface() {
        String failure = "null".equals(System.getProperty("qv.renderer"))
            ? "the null renderer was asked for" : EglSurface.load();
        if (failure.isEmpty()) failure = EglSurface.open(WIDTH, HEIGHT);
        drawing = failure.isEmpty();
        if (drawing) {
            System.out.println("renderer: OpenGL ES 2 on an offscreen context, " + EglSurface.describe());
        } else {
            System.out.println("renderer: null (no GL context without a window: " + failure + ")");
        }
    }

    /** A drag over eight frames, with a second finger down in the same calls. */
    private void stroke() {
        EngineRenderer.touchesBegan(new int[] {0, 1}, new float[] {400, 900}, new float[] {500, 200});
        frames(1);
        for (int i = 1; i <= 8; ++i) {
            EngineRenderer.touchesMoved(new int[] {1, 0}, new float[] {900 - i, 400 + 30 * i},
                                        new float[] {200, 500 - 10 * i});
            frames(1);
        }
        EngineRenderer.touchesEnded(new int[] {0, 1}, new float[] {640, 892}, new float[] {420, 200});
        frames(1);
    }

    /**
     * The surface goes with its context and a new one comes: the game goes on where it was,
     * on a context that has to get every program and texture again.
     */
    private void contextLoss(BufferedImage playing) throws IOException {
        BufferedImage before = screenshot(null);
        if (drawing) {
            EglSurface.close();
            String failure = EglSurface.open(WIDTH, HEIGHT);
            checks.equal("a second GL context", "", failure);
        }
        EngineRenderer.surfaceCreated(WIDTH, HEIGHT);
        frames(1);
        checks.equal("a new surface starts nothing new", List.of(1, 8, 0, 4), screenCodes());
        BufferedImage after = screenshot("jvm-play-new-context.png");
        if (drawing) {
            checks.check("the play scene was drawn", distinctColours(playing) > 64,
                         distinctColours(playing) + " colours");
            checks.equal("the paused run looks the same on the new context", 0, differingPixels(before, after));
        }
    }

    /** Finger arrays that do not match, and null arguments, change nothing. */
    private void malformedCallsAreRefused() {
        EngineRenderer.touchesBegan(new int[] {0, 1}, new float[] {START[0]}, new float[] {START[1]});
        EngineRenderer.touchesEnded(null, null, null);
        EngineRenderer.touchesMoved(new int[0], new float[0], new float[0]);
        EngineRenderer.setDataFolder(null);
        EngineRenderer.setDeviceLanguage(null);
        frames(5);
        checks.equal("malformed calls change no screen", List.of(1), screenCodes());
    }

    // ---- before start-up and after shutdown ----------------------------------------------

    /** Every entry point that needs a running engine, once. */
    private void callEveryRunningEntryPoint() {
        int[] id = {0};
        float[] x = {START[0]};
        float[] y = {START[1]};
        EngineRenderer.surfaceChanged(WIDTH, HEIGHT);
        EngineRenderer.drawFrame();
        EngineRenderer.touchesBegan(id, x, y);
        EngineRenderer.touchesMoved(id, x, y);
        EngineRenderer.touchesEnded(id, x, y);
        EngineRenderer.touchesCancelled(id, x, y);
        EngineRenderer.pause();
        EngineRenderer.resume();
        checks.equal("the back key without a running game", false, EngineRenderer.backKey());
    }

    private void entryPointsBeforeStartUpDoNothing() {
        callEveryRunningEntryPoint();
        checks.equal("entry points before start-up call the host for nothing", List.of(), HostCalls.take());
    }

    private void entryPointsAfterShutdownDoNothing() {
        callEveryRunningEntryPoint();
        EngineRenderer.surfaceCreated(WIDTH, HEIGHT);
        EngineRenderer.setResourceFolder("Resources");
        EngineRenderer.setDataFolder(dataFolder.toString());
        EngineRenderer.setDeviceLanguage("ja");
        EngineRenderer.shutdown();
        checks.equal("entry points after shutdown call the host for nothing", List.of(), HostCalls.take());
    }

    // ---- frames, touches, host calls -----------------------------------------------------

    private int frames(int count) {
        return frames(count, -1);
    }

    /**
     * Up to `count` frames at 60 a second; stops early once the screen code `until` arrives
     * (never for -1). The number of frames run.
     */
    private int frames(int count, int until) {
        for (int i = 0; i < count; ++i) {
            long wait = nextFrame - System.nanoTime();
            if (wait > 0) {
                try {
                    Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
            nextFrame = Math.max(nextFrame + FRAME_NANOS, System.nanoTime());
            int seen = screenCodes().size();
            EngineRenderer.drawFrame();
            collectHostCalls();
            List<Integer> codes = screenCodes();
            if (until >= 0 && codes.size() > seen && codes.subList(seen, codes.size()).contains(until)) {
                return i + 1;
            }
        }
        return count;
    }

    /** Frames until a new screen code `code` arrives (at most `limit`); -1 when it never does. */
    private int framesUntilScreen(int code, int limit) {
        int ran = frames(limit, code);
        return screenCodes().get(screenCodes().size() - 1) == code ? ran : -1;
    }

    private void tap(float[] at) {
        EngineRenderer.touchesBegan(new int[] {0}, new float[] {at[0]}, new float[] {at[1]});
        frames(1);
        EngineRenderer.touchesEnded(new int[] {0}, new float[] {at[0]}, new float[] {at[1]});
        frames(1);
    }

    private void collectHostCalls() {
        hostCalls.addAll(HostCalls.take());
    }

    private List<String> callsNamed(String name) {
        List<String> found = new ArrayList<>();
        for (String call : hostCalls) {
            if (call.startsWith(name + "(")) found.add(call);
        }
        return found;
    }

    private List<Integer> screenCodes() {
        List<Integer> codes = new ArrayList<>();
        for (String call : callsNamed("onSceneEnter")) {
            codes.add(Integer.parseInt(call.substring("onSceneEnter(".length(), call.length() - 1)));
        }
        return codes;
    }

    // ---- settings and pixels -------------------------------------------------------------

    /** The settings file as "kind key" -> value. */
    private Map<String, String> readSettings() throws Exception {
        Map<String, String> values = new HashMap<>();
        File file = dataFolder.resolve("UserDefault.xml").toFile();
        if (!file.isFile()) return values;
        Element root = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(file).getDocumentElement();
        NodeList entries = root.getChildNodes();
        for (int i = 0; i < entries.getLength(); ++i) {
            if (entries.item(i) instanceof Element entry) {
                values.put(entry.getTagName() + " " + entry.getAttribute("key"), entry.getTextContent());
            }
        }
        return values;
    }

    /** The frame last drawn, written to `name` when given; null without a GL context. */
    private BufferedImage screenshot(String name) throws IOException {
        if (!drawing) return null;
        BufferedImage image = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, WIDTH, HEIGHT, EglSurface.readPixels(WIDTH, HEIGHT), 0, WIDTH);
        if (name != null) {
            Path file = screenshotFolder.resolve(name);
            ImageIO.write(image, "png", file.toFile());
            System.out.println("screenshot: " + file);
        }
        return image;
    }

    private static int distinctColours(BufferedImage image) {
        Set<Integer> colours = new HashSet<>();
        for (int y = 0; y < image.getHeight(); y += 2) {
            for (int x = 0; x < image.getWidth(); x += 2) colours.add(image.getRGB(x, y));
        }
        return colours.size();
    }

    private static int differingPixels(BufferedImage a, BufferedImage b) {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y) {
            for (int x = 0; x < a.getWidth(); ++x) differing += a.getRGB(x, y) != b.getRGB(x, y) ? 1 : 0;
        }
        return differing;
    }

    private static void emptyFolder(Path folder) throws IOException {
        if (Files.exists(folder)) {
            try (Stream<Path> paths = Files.walk(folder)) {
                for (Path path : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(path);
            }
        }
        Files.createDirectories(folder);
    }
}
