/*
 * Turns the arguments into an Options value, or into one error line when something is wrong.
 * parseCommandLine walks the list once from left to right; a flag that needs a value takes the
 * next argument through a lambda that moves the loop's index, and flags it does not know itself go
 * on to parseDriverFlag with that same lambda. The first error ends the parse without options.
 * Flags that exclude each other are compared after the loop, so their order does not matter. A
 * repeated value flag replaces the earlier value, except --screenshot-at, which adds to a list.
 */
#include "platform/desktop/shell/CommandLine.h"

#include <charconv>
#include <functional>

namespace desktop {
namespace {

/// The whole of `text` as a number of `value`'s type.
template <class Number>
bool parseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12abc" converts to 12 without an error but stops before the end,
    // while an empty text or a number too large for the type gives an error. Leading spaces and a
    // plus sign are refused, and so is a minus sign when the type is unsigned.
    return error == std::errc() && ptr == end;
}

bool parseInteger(const std::string& text, long long& value) {
    return parseNumber(text, value);
}

bool parseSize(const std::string& text, int& width, int& height) {
    // "1136x640" splits into 1136 and 640. "800x" fails on its empty second half, and "1x2x3"
    // fails because "2x3" is not a whole number.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseInteger(text.substr(0, x), w) || !parseInteger(text.substr(x + 1), h)) return false;
    // The range is checked while the numbers are still long long, so the casts below cannot cut
    // off a large value. The outputs are written only when both sides pass.
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

/// The flags of the drivers (bot, recorder, replayer, tracer). False when `flag` is not one
/// of them; otherwise `error` says what is wrong, or stays empty.
bool parseDriverFlag(const std::string& flag, const std::function<bool(std::string&)>& value,
                     Options& options, std::string& error) {
    std::string text;
    if (flag == "--autoplay") {
        options.autoplay = true;
    } else if (flag == "--autoplay-skill") {
        // The first comparison is negated so that "nan", which from_chars accepts for a float, is
        // refused as well.
        if (!value(text) || !parseNumber(text, options.autoplaySkill) ||
            !(options.autoplaySkill > 0.0f) || options.autoplaySkill > 1.0f)
            error = "--autoplay-skill needs a share above 0 and at most 1 (e.g. 0.8)";
        // Giving a skill switches the bot on, so --autoplay need not be given too. It is set even
        // after a bad value, which does no harm because the caller drops the options on an error.
        options.autoplay = true;
    } else if (flag == "--seed") {
        if (!value(text) || !parseNumber(text, options.seed))
            error = "--seed needs a whole number from 0 to 18446744073709551615";
        // Kept apart from the number because 0 is a seed that can be asked for.
        options.hasSeed = true;
    } else if (flag == "--record") {
        if (!value(options.recordPath)) error = "--record needs a file name";
    } else if (flag == "--replay") {
        if (!value(options.replayPath)) error = "--replay needs a file name";
    } else if (flag == "--trace") {
        if (!value(options.tracePath)) error = "--trace needs a file name";
    } else if (flag == "--screenshot-at") {
        // The first colon splits the text, so the file name may hold more of them: "600:a:b.png"
        // means frame 600 and file "a:b.png". A missing value takes the same path as a missing
        // colon.
        const size_t colon = value(text) ? text.find(':') : std::string::npos;
        long long frame = -1;
        // The frame starts at -1, but a number that does not parse is already refused before the
        // sign is looked at. The last test refuses an empty file name, as in "600:".
        if (colon == std::string::npos || !parseInteger(text.substr(0, colon), frame) ||
            frame < 0 || colon + 1 == text.size()) {
            error = "--screenshot-at needs FRAME:FILE (e.g. 600:shot.png)";
        } else {
            options.screenshotsAt.push_back({frame, text.substr(colon + 1)});
        }
    } else {
        // False means only that the flag is unknown here; a known flag with a bad value returns
        // true and fills `error`.
        return false;
    }
    return true;
}

/// Flags that cannot go together; "" when they can.
std::string conflictOf(const Options& options) {
    // --autoplay-skill sets autoplay as well, so it is refused together with --replay in the same
    // way.
    if (options.autoplay && !options.replayPath.empty())
        return "--autoplay and --replay both give the touches: choose one";
    if (options.hasSeed && !options.replayPath.empty())
        return "--seed cannot be used with --replay: the recording holds its seed";
    return "";
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Flags that take a value read the next argument.
        auto value = [&](std::string& out) {
            // An empty argument counts as missing. The index moves only on success, and that step
            // keeps the loop from reading the value as a flag.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after --help and --version, so a wrong argument elsewhere on the
            // line is still reported as an error.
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
        } else if (flag == "--house-ad") {
            options.houseAd = true;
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
            // Tells a size that was asked for from the default, even when both are 1136x640.
            options.sizeGiven = true;
        } else if (flag == "--frames") {
            long long frames = 0;
            // Values below 1 are refused, which keeps -1 free to mean a run without a frame limit.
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
        } else if (std::string error; parseDriverFlag(flag, value, options, error)) {
            // The flag belonged to the drivers; a non-empty text says that its value was bad.
            if (!error.empty()) return {std::nullopt, error};
        } else {
            return {std::nullopt, "unknown argument \"" + flag + "\" (see --help)"};
        }
    }
    if (std::string conflict = conflictOf(options); !conflict.empty())
        return {std::nullopt, conflict};
    return {options, ""};
}

// The default size, the size of a frame step and exit status 3 are written out by hand in this
// text, so a change to Options or kWarningsLoggedStatus has to be repeated here.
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
           "  --house-ad         answer the title's popup check with the house\n"
           "                     advertisement (the title asks only in Japanese)\n"
           "  --fail-on-warning  exit with status 3 when a warning or error was logged\n"
           "  --autoplay         a bot plays, run after run, and prints frames= runs= best=\n"
           "                     coins= deaths= laps= as its last line (laps: courses moved\n"
           "                     ahead, each run's most, summed)\n"
           "  --autoplay-skill S the bot, missing a share 1 - S of its strokes (0 < S <= 1)\n"
           "  --seed S           seed of every random draw (default: from the clock)\n"
           "  --record FILE      write the seed and every touch to FILE\n"
           "  --replay FILE      play the touches of a recording again, exactly (for as\n"
           "                     many frames as it ran, unless --frames says otherwise)\n"
           "                     While recording or replaying, every frame is 1/60 s.\n"
           "  --trace FILE       one CSV line per frame of play (ball, score, courses)\n"
           "  --screenshot-at FRAME:FILE  write frame FRAME (0 = the first) to FILE as PNG\n"
           "                     (needs a window; may be given more than once)\n"
           "  --help, --version\n";
}

}  // namespace desktop
