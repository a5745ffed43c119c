// The real executable in a real window under Xvfb: a mouse drag made with xdotool must
// arrive as a touch (the demo leaves magenta dots where it moved) and the screenshot the
// executable writes on quitting must show the drawn scene: its colour layers, the sprites
// of the ball row (batched textured quads) and the panel's label.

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

namespace {

namespace fs = std::filesystem;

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

std::string readAll(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

}  // namespace

TEST(WindowEndToEnd, DragArrivesAndTheSceneIsDrawn) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!onPath(tool))
            GTEST_SKIP() << tool << " is not installed: no X server can be started for this test";
    }
    const fs::path dir = fs::temp_directory_path() / ("qv-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // A display number of our own: the first free one from 140 on.
    int display = -1;
    std::unique_ptr<Process> xvfb;
    for (int candidate = 140; candidate < 160 && display < 0; ++candidate) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(candidate)) ||
            fs::exists("/tmp/.X" + std::to_string(candidate) + "-lock")) {
            continue;
        }
        xvfb = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", ":" + std::to_string(candidate), "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, (dir / "xvfb.log").string());
        for (int i = 0; i < 100; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(candidate))) {
                display = candidate;
                break;
            }
            if (xvfb->waitFor(std::chrono::milliseconds(50))) break;  // it gave up
        }
        if (display < 0) xvfb.reset();
    }
    if (display < 0)
        GTEST_SKIP() << "no X server could be started (Xvfb failed; see " << (dir / "xvfb.log")
                     << ")";
    const std::string displayName = ":" + std::to_string(display);
    const std::string xdotool = "DISPLAY=" + displayName + " xdotool ";

    const std::string shot = (dir / "shot.png").string();
    Process game(
        // --demo: the scene whose layout this test knows, also once the game is built in.
        {QV_EXECUTABLE, "--demo", "--size", "1136x640", "--data-dir", dir.string(), "--screenshot",
         shot},
        // In a sanitizer build the leak check runs too: the shell keeps the GL driver's
        // libraries mapped, so the suppressions can name what the driver leaves behind and
        // a leak of ours fails the run.
        {"DISPLAY=" + displayName, "MESA_GLES_VERSION_OVERRIDE=2.0", "SDL_AUDIODRIVER=dummy",
         "ASAN_OPTIONS=detect_leaks=1",
         std::string("LSAN_OPTIONS=suppressions=") + QV_LSAN_SUPPRESSIONS},
        (dir / "game.log").string());
    ASSERT_EQ(run(xdotool + "search --sync --onlyvisible --name Quindlevarsol > " +
                  (dir / "window").string()),
              0)
        << readAll((dir / "game.log").string());
    const std::string window =
        readAll((dir / "window").string()).substr(0, readAll((dir / "window").string()).find('\n'));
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
    const std::string log = readAll((dir / "game.log").string());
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
