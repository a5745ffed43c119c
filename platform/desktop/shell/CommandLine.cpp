#include "platform/desktop/shell/CommandLine.h"

#include <charconv>

namespace desktop {
namespace {

bool parseInteger(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseInteger(text.substr(0, x), w) || !parseInteger(text.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Flags that take a value read the next argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--no-vsync") {
            options.vsync = false;
        } else if (flag == "--gl-desktop") {
            options.desktopGl = true;
        } else if (flag == "--demo") {
            options.demo = true;
        } else if (flag == "--stats") {
            options.showStats = true;
        } else if (flag == "--fail-on-warning") {
            options.failOnWarning = true;
        } else if (flag == "--fullscreen") {
            options.fullscreen = true;
        } else if (flag == "--size") {
            if (!value(text) || !parseSize(text, options.width, options.height)) {
                return {std::nullopt,
                        "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192 (e.g. 1136x640)"};
            }
            options.sizeGiven = true;
        } else if (flag == "--frames") {
            long long frames = 0;
            if (!value(text) || !parseInteger(text, frames) || frames < 1) {
                return {std::nullopt, "--frames needs a positive number of frames"};
            }
            options.frames = frames;
        } else if (flag == "--screenshot") {
            if (!value(options.screenshotPath))
                return {std::nullopt, "--screenshot needs a file name"};
        } else if (flag == "--data-dir") {
            if (!value(options.dataDir)) return {std::nullopt, "--data-dir needs a folder"};
        } else if (flag == "--resources") {
            if (!value(options.resourcesDir)) return {std::nullopt, "--resources needs a folder"};
        } else {
            return {std::nullopt, "unknown argument \"" + flag + "\" (see --help)"};
        }
    }
    return {options, ""};
}

std::string usageText() {
    return "usage: quindlevarsol [options]\n"
           "  --size WxH         window size in pixels (default: the last window's, else\n"
           "                     1136x640); taller than wide opens turned, as the game is\n"
           "                     landscape\n"
           "  --fullscreen       start full screen (F11 switches; the choice is kept)\n"
           "  --headless         no window, no GPU, no sound device (null renderer)\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  write the last frame to FILE as PNG (needs a window)\n"
           "  --data-dir DIR     folder for settings and screenshots\n"
           "  --resources DIR    folder of the game's files (default: ./Resources, else\n"
           "                     the Resources folder next to or above the executable)\n"
           "  --no-vsync         do not wait for the display's refresh\n"
           "  --gl-desktop       use a desktop OpenGL 2.1 context instead of OpenGL ES 2\n"
           "  --stats            show draw calls, quads and frame time\n"
           "  --demo             show the engine demo scene\n"
           "  --fail-on-warning  exit with status 3 when a warning or error was logged\n"
           "  --help, --version\n";
}

}  // namespace desktop
