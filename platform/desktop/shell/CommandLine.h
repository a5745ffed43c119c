#pragma once
// The desktop executable's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    int width = 1136;  ///< window size in pixels (the director's frame size)
    int height = 640;
    bool sizeGiven = false;      ///< --size was given (else the last window's size is used)
    bool fullscreen = false;     ///< start full screen (else as the last window was)
    bool headless = false;       ///< null renderer, no window, silent audio
    long long frames = -1;       ///< stop after this many frames; -1 runs until closed
    std::string screenshotPath;  ///< write the last frame here ("" = none)
    std::string dataDir;         ///< writable folder override ("" = default)
    std::string resourcesDir;    ///< resource root ("" = look for "Resources")
    bool vsync = true;
    bool desktopGl = false;      ///< skip GL ES and use a desktop GL 2.1 context
    bool demo = false;           ///< the demo scene even when the game is built in
    bool showStats = false;      ///< draw calls, quads and frame time in a corner
    bool houseAd = false;        ///< the host answers the title's popup check with its popup
    bool failOnWarning = false;  ///< exit with kWarningsLoggedStatus if a warning was logged
    bool help = false;
    bool version = false;

    // Playing without a person, and replaying.
    bool autoplay = false;       ///< the bot plays, run after run
    float autoplaySkill = 1.0f;  ///< share of its strokes the bot does not miss (0..1]
    bool hasSeed = false;        ///< `seed` was given
    uint64_t seed = 0;           ///< the random source's seed
    std::string recordPath;      ///< write the seed and every touch here ("" = none)
    std::string replayPath;      ///< feed the touches of this recording ("" = none)
    std::string tracePath;       ///< one CSV line per frame of play ("" = none)
    struct ScreenshotAt {
        long long frame = 0;  ///< frames counted from start-up, the first is 0
        std::string path;
    };
    std::vector<ScreenshotAt> screenshotsAt;  ///< in the order given
};

/// Exit status of a run that went well but logged a warning or error, with --fail-on-warning.
inline constexpr int kWarningsLoggedStatus = 3;

struct ParseResult {
    std::optional<Options> options;  ///< empty when the command line is wrong
    std::string error;               ///< one line saying what is wrong
};

/// Reads `arguments` (without the program name). Unknown flags, missing values and sizes
/// outside 16..8192 are errors.
ParseResult parseCommandLine(const std::vector<std::string>& arguments);

/// The text of --help.
std::string usageText();

}  // namespace desktop
