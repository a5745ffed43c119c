// The real executable in a real window under Xvfb: a mouse drag made with xdotool must
// arrive as a touch (the demo leaves magenta dots where it moved) and the screenshot the
// executable writes on quitting must show the drawn scene: its colour layers, the sprites
// of the ball row (batched textured quads) and the panel's label. A window resized after
// launch shows the same layout scaled, takes touches through the same scale and is
// remembered for the next launch; F11 (with a window manager) goes full screen.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Image.h"
#include "platform/desktop/demo/DemoScene.h"
#include "tests/support/FileText.h"

namespace {

namespace fs = std::filesystem;
using qvtest::readFile;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

/// A child process; killed (SIGTERM, then SIGKILL) if still running at scope exit.
class Process {
public:
    Process(std::vector<std::string> argv, std::vector<std::string> env, const std::string& logPath,
            int keepFd = -1) {
        _pid = ::fork();
        if (_pid != 0) return;
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
        (void)keepFd;
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~Process() {
        if (_pid <= 0 || _exited) return;
        ::kill(_pid, SIGTERM);
        if (!waitFor(std::chrono::seconds(5))) {
            ::kill(_pid, SIGKILL);
            waitFor(std::chrono::seconds(5));
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return _pid; }
    /// True once the process has ended (its status in `exitCode`).
    bool waitFor(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!_exited) {
            int status = 0;
            const pid_t done = ::waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _exited = true;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    int exitCode = -1;

private:
    pid_t _pid = -1;
    bool _exited = false;
};

/// Runs a command to completion; its exit code.
int run(const std::string& command) {
    return std::system(command.c_str());
}

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const engine::Image& image, int x, int y) {
    const auto& p = image.getPixels();
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.getWidth()) + static_cast<size_t>(x)) *
        4;
    return {p[i], p[i + 1], p[i + 2]};
}

bool near(Pixel p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

/// Whether some pixel of the box (image pixels, top-left origin) is near the colour.
bool anyNear(const engine::Image& image, int left, int top, int width, int height, int r, int g,
             int b, int tolerance) {
    for (int y = std::max(0, top); y < std::min(image.getHeight(), top + height); ++y) {
        for (int x = std::max(0, left); x < std::min(image.getWidth(), left + width); ++x) {
            if (near(pixelAt(image, x, y), r, g, b, tolerance)) return true;
        }
    }
    return false;
}

/// An X server of our own (and, on request, a window manager) for one test.
struct XServer {
    std::unique_ptr<Process> xvfb, windowManager;
    std::string display;  ///< ":N", or "" when none could be started
    std::string why;      ///< why not
};

XServer startXServer(const fs::path& dir, const std::string& screen, bool windowManager) {
    XServer server;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!onPath(tool)) {
            server.why = std::string(tool) + " is not installed: no X server can be started";
            return server;
        }
    }
    if (windowManager && !onPath("openbox")) {
        server.why = "openbox is not installed: full screen needs a window manager";
        return server;
    }
    // A display number of our own: the first free one from 140 on.
    for (int candidate = 140; candidate < 160 && server.display.empty(); ++candidate) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(candidate)) ||
            fs::exists("/tmp/.X" + std::to_string(candidate) + "-lock")) {
            continue;
        }
        server.xvfb = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", ":" + std::to_string(candidate), "-screen", "0",
                                     screen, "-nolisten", "tcp"},
            std::vector<std::string>{}, (dir / "xvfb.log").string());
        for (int i = 0; i < 100; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(candidate))) {
                server.display = ":" + std::to_string(candidate);
                break;
            }
            if (server.xvfb->waitFor(std::chrono::milliseconds(50))) break;  // it gave up
        }
        if (server.display.empty()) server.xvfb.reset();
    }
    if (server.display.empty()) {
        server.why =
            "no X server could be started (Xvfb failed; see " + (dir / "xvfb.log").string() + ")";
        return server;
    }
    if (windowManager) {
        server.windowManager = std::make_unique<Process>(
            std::vector<std::string>{"openbox", "--sm-disable"},
            std::vector<std::string>{"DISPLAY=" + server.display}, (dir / "openbox.log").string());
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    return server;
}

/// The game's environment under `display`.
std::vector<std::string> gameEnvironment(const std::string& display) {
    // In a sanitizer build the leak check runs too: the shell keeps the GL driver's
    // libraries mapped, so the suppressions can name what the driver leaves behind and a
    // leak of ours fails the run.
    return {"DISPLAY=" + display, "MESA_GLES_VERSION_OVERRIDE=2.0", "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=1",
            std::string("LSAN_OPTIONS=suppressions=") + QV_LSAN_SUPPRESSIONS};
}

/// The id of the game's window once it is shown ("" on time-out).
std::string findWindow(const std::string& xdotool, const fs::path& dir,
                       const std::string& logPath) {
    if (run(xdotool + "search --sync --onlyvisible --name Quindlevarsol > " +
            (dir / "window").string()) != 0) {
        ADD_FAILURE() << readFile(logPath);
        return "";
    }
    const std::string ids = readFile((dir / "window").string());
    return ids.substr(0, ids.find('\n'));
}

}  // namespace

TEST(WindowEndToEnd, DragArrivesAndTheSceneIsDrawn) {
    const fs::path dir = fs::temp_directory_path() / ("qv-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    XServer server = startXServer(dir, "1280x800x24", false);
    if (server.display.empty()) GTEST_SKIP() << server.why;
    const std::string displayName = server.display;
    const std::string xdotool = "DISPLAY=" + displayName + " xdotool ";

    const std::string shot = (dir / "shot.png").string();
    Process game(
        // --demo: the scene whose layout this test knows, also once the game is built in.
        {QV_EXECUTABLE, "--demo", "--size", "1136x640", "--data-dir", dir.string(), "--screenshot",
         shot},
        gameEnvironment(displayName), (dir / "game.log").string());
    const std::string window = findWindow(xdotool, dir, (dir / "game.log").string());
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the intro's fade

    // The drag, in window pixels (frame pixels: the window is 1136 x 640): along y = 250
    // from x = 160 to x = 340, in 10-pixel steps so the dots join up.
    std::string drag = xdotool + "mousemove --window " + window + " 160 250 mousedown 1";
    for (int x = 170; x <= 340; x += 10)
        drag += " mousemove --window " + window + " " + std::to_string(x) + " 250";
    drag += " mouseup 1";
    ASSERT_EQ(run(drag), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    ::kill(game.pid(), SIGTERM);  // SDL turns it into a quit: the shell writes the screenshot
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(30)));
    const std::string log = readFile((dir / "game.log").string());
    ASSERT_EQ(game.exitCode, 0) << log;
    EXPECT_NE(log.find("OpenGL ES 2.0 context"), std::string::npos) << log;

    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot, false)) << log;
    ASSERT_EQ(image.getWidth(), 1136);
    ASSERT_EQ(image.getHeight(), 640);
    // The scene: its background away from everything, the yellow edge bars.
    EXPECT_TRUE(near(pixelAt(image, 250, 400), demo::kBackgroundRed, demo::kBackgroundGreen,
                     demo::kBackgroundBlue));
    EXPECT_TRUE(near(pixelAt(image, 4, 300), 250, 200, 40));
    EXPECT_TRUE(near(pixelAt(image, 1131, 300), 250, 200, 40));
    // The ball row: each ball's centre shows its picture, not the background behind it.
    // (Sprites drawn through the batch path once came out fully transparent.)
    const engine::Vec2 visibleOrigin{0, 0};
    const engine::Size visibleSize{568, 320};  // 1136 x 640 pixels at 2 pixels per point
    for (int ball = 1; ball <= 12; ++ball) {
        const engine::Vec2 centre = demo::ballCentre(ball, visibleOrigin, visibleSize);
        const int x = static_cast<int>(centre.x * 2), y = 640 - static_cast<int>(centre.y * 2);
        const Pixel p = pixelAt(image, x, y);
        EXPECT_FALSE(
            near(p, demo::kBackgroundRed, demo::kBackgroundGreen, demo::kBackgroundBlue, 24))
            << "ball " << ball << " at " << x << "," << y << ": " << p.r << "," << p.g << ","
            << p.b;
    }
    // The label: dark glyphs on the light panel inside its box.
    const engine::Rect text = demo::labelBox(visibleOrigin, visibleSize);
    const int textLeft = static_cast<int>(text.getMinX() * 2);
    const int textTop = 640 - static_cast<int>(text.getMaxY() * 2);
    const int textWidth = static_cast<int>(text.size.width * 2);
    const int textHeight = static_cast<int>(text.size.height * 2);
    EXPECT_TRUE(anyNear(image, textLeft, textTop, textWidth, textHeight, demo::kTextRed,
                        demo::kTextGreen, demo::kTextBlue, 16));
    EXPECT_TRUE(anyNear(image, textLeft, textTop, textWidth, textHeight, demo::kPanelRed,
                        demo::kPanelGreen, demo::kPanelBlue, 6));

    // The drag: magenta along the path, none beside it.
    for (int x : {165, 200, 250, 300, 335}) {
        const Pixel p = pixelAt(image, x, 250);
        EXPECT_TRUE(near(p, demo::kTrailRed, demo::kTrailGreen, demo::kTrailBlue))
            << "at " << x << ",250: " << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_FALSE(
        near(pixelAt(image, 250, 300), demo::kTrailRed, demo::kTrailGreen, demo::kTrailBlue));
    EXPECT_FALSE(
        near(pixelAt(image, 400, 250), demo::kTrailRed, demo::kTrailGreen, demo::kTrailBlue));

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

namespace {

/// The image pixel showing frame pixel (x, y) of a frame drawn `scale` times larger.
Pixel framePixel(const engine::Image& image, float x, float y, float scaleX, float scaleY) {
    return pixelAt(image, static_cast<int>(x * scaleX), static_cast<int>(y * scaleY));
}

/// The demo's edge bars and ball row, for a frame of `frameWidth` pixels at 2 pixels per point
/// (its design height is 320 points in a 640-pixel frame) shown `scale` times larger.
void expectDemoLayout(const engine::Image& image, float frameWidth, float frameHeight, float scaleX,
                      float scaleY) {
    const float pixelsPerPoint = frameHeight / 320.0f;
    const engine::Size visibleSize{frameWidth / pixelsPerPoint, 320};
    EXPECT_TRUE(near(framePixel(image, 4, 300, scaleX, scaleY), 250, 200, 40));
    EXPECT_TRUE(near(framePixel(image, frameWidth - 5, 300, scaleX, scaleY), 250, 200, 40));
    for (int ball : {1, 6, 12}) {
        const engine::Vec2 centre = demo::ballCentre(ball, {0, 0}, visibleSize);
        const Pixel p = framePixel(image, centre.x * pixelsPerPoint,
                                   frameHeight - centre.y * pixelsPerPoint, scaleX, scaleY);
        EXPECT_FALSE(
            near(p, demo::kBackgroundRed, demo::kBackgroundGreen, demo::kBackgroundBlue, 24))
            << "ball " << ball;
    }
}

bool stillRunning(Process& process) {
    return !process.waitFor(std::chrono::milliseconds(300));
}

/// Ends `game` the way the close button does (SDL turns SIGTERM into a quit) and reads the
/// screenshot it writes on the way out.
bool closeAndReadShot(Process& game, const std::string& shot, const std::string& log,
                      engine::Image& image) {
    ::kill(game.pid(), SIGTERM);
    if (!game.waitFor(std::chrono::seconds(30)) || game.exitCode != 0) {
        ADD_FAILURE() << "the game did not quit cleanly: " << readFile(log);
        return false;
    }
    if (!image.initWithFile(shot, false)) {
        ADD_FAILURE() << "no screenshot: " << readFile(log);
        return false;
    }
    return true;
}

/// The demo launched again on the same settings folder, without --size, for 90 frames: the
/// picture of its last frame.
bool nextLaunchShot(const fs::path& dir, const std::string& display, engine::Image& image) {
    const std::string next = (dir / "next.png").string(), log = (dir / "next.log").string();
    Process game({QV_EXECUTABLE, "--demo", "--data-dir", dir.string(), "--frames", "90",
                  "--screenshot", next},
                 gameEnvironment(display), log);
    if (!game.waitFor(std::chrono::seconds(60)) || game.exitCode != 0 ||
        !image.initWithFile(next, false)) {
        ADD_FAILURE() << "the next launch failed: " << readFile(log);
        return false;
    }
    return true;
}

}  // namespace

TEST(WindowEndToEnd, AResizedWindowKeepsTheLayoutScaledAndIsKeptForTheNextLaunch) {
    const fs::path dir = fs::temp_directory_path() / ("qv-resize-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    XServer server = startXServer(dir, "1920x1080x24", false);
    if (server.display.empty()) GTEST_SKIP() << server.why;
    const std::string xdotool = "DISPLAY=" + server.display + " xdotool ";
    const std::string shot = (dir / "resized.png").string();
    const std::string log = (dir / "game.log").string();

    {
        // No --size: a first launch opens at 1136 x 640.
        Process game({QV_EXECUTABLE, "--demo", "--data-dir", dir.string(), "--screenshot", shot},
                     gameEnvironment(server.display), log);
        const std::string window = findWindow(xdotool, dir, log);
        ASSERT_FALSE(window.empty());
        ASSERT_EQ(run(xdotool + "windowmove " + window + " 0 0 windowsize " + window + " 1600 900"),
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the intro's fade

        // 1136 x 640 in 1600 x 900: 1598 x 900 from x = 1. The drag of the first test, along
        // frame y = 250 from x = 160 to 340, made in window pixels.
        const float scaleX = 1598.0f / 1136.0f, scaleY = 900.0f / 640.0f;
        auto windowPoint = [&](float frameX, float frameY) {
            return std::to_string(1 + static_cast<int>(frameX * scaleX)) + " " +
                   std::to_string(static_cast<int>(frameY * scaleY));
        };
        std::string drag =
            xdotool + "mousemove --window " + window + " " + windowPoint(160, 250) + " mousedown 1";
        for (int fx = 170; fx <= 340; fx += 10)
            drag +=
                " mousemove --window " + window + " " + windowPoint(static_cast<float>(fx), 250);
        drag += " mouseup 1";
        ASSERT_EQ(run(drag), 0);
        // Escape is the phone's back key, which no screen uses: the game goes on.
        ASSERT_EQ(run(xdotool + "windowfocus " + window + " key Escape"), 0);
        EXPECT_TRUE(stillRunning(game)) << readFile(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        engine::Image image;
        ASSERT_TRUE(closeAndReadShot(game, shot, log, image));
        // The capture is the frame as shown: the start layout, scaled, not stretched.
        ASSERT_EQ(image.getWidth(), 1598);
        ASSERT_EQ(image.getHeight(), 900);
        expectDemoLayout(image, 1136, 640, scaleX, scaleY);
        for (float fx : {165.0f, 200.0f, 250.0f, 300.0f, 335.0f}) {
            const Pixel p = framePixel(image, fx, 250, scaleX, scaleY);
            EXPECT_TRUE(near(p, demo::kTrailRed, demo::kTrailGreen, demo::kTrailBlue))
                << "frame " << fx << ",250: " << p.r << "," << p.g << "," << p.b;
        }
        EXPECT_FALSE(near(framePixel(image, 250, 300, scaleX, scaleY), demo::kTrailRed,
                          demo::kTrailGreen, demo::kTrailBlue));
        const std::string kept = readFile((dir / "window.xml").string());
        EXPECT_NE(kept.find("<int key=\"width\">1600</int>"), std::string::npos) << kept;
        EXPECT_NE(kept.find("<int key=\"height\">900</int>"), std::string::npos) << kept;
    }

    // The next launch lays itself out for 1600 x 900, as start-up does.
    engine::Image image;
    ASSERT_TRUE(nextLaunchShot(dir, server.display, image));
    ASSERT_EQ(image.getWidth(), 1600);
    ASSERT_EQ(image.getHeight(), 900);
    expectDemoLayout(image, 1600, 900, 1.0f, 1.0f);

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(WindowEndToEnd, F11GoesFullScreenAndTheChoiceIsKept) {
    const fs::path dir = fs::temp_directory_path() / ("qv-full-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A squarer screen than the frame, so the full screen shows bars above and below.
    XServer server = startXServer(dir, "1280x1024x24", true);
    if (server.display.empty()) GTEST_SKIP() << server.why;
    const std::string xdotool = "DISPLAY=" + server.display + " xdotool ";
    const std::string shot = (dir / "full.png").string();
    const std::string log = (dir / "game.log").string();
    {
        Process game({QV_EXECUTABLE, "--demo", "--size", "1136x640", "--data-dir", dir.string(),
                      "--screenshot", shot},
                     gameEnvironment(server.display), log);
        const std::string window = findWindow(xdotool, dir, log);
        ASSERT_FALSE(window.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(run(xdotool + "windowfocus --sync " + window + " key F11"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        engine::Image image;
        ASSERT_TRUE(closeAndReadShot(game, shot, log, image));
        EXPECT_NE(readFile(log).find("full screen on"), std::string::npos) << readFile(log);
        // The 1136 x 640 layout across the screen's width: 1280 x 721.
        EXPECT_EQ(image.getWidth(), 1280);
        EXPECT_EQ(image.getHeight(), 721);
        expectDemoLayout(image, 1136, 640, 1280.0f / 1136.0f, 721.0f / 640.0f);
        const std::string kept = readFile((dir / "window.xml").string());
        EXPECT_NE(kept.find("<bool key=\"fullscreen\">true</bool>"), std::string::npos) << kept;
        // The size to come back to is the window's, not the screen's.
        EXPECT_NE(kept.find("<int key=\"width\">1136</int>"), std::string::npos) << kept;
    }
    // The next launch opens full screen and lays itself out for the whole screen.
    engine::Image image;
    ASSERT_TRUE(nextLaunchShot(dir, server.display, image));
    EXPECT_EQ(image.getWidth(), 1280);
    EXPECT_EQ(image.getHeight(), 1024);

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
