#pragma once
// Runs an application on the desktop: the window (or none, headless), the renderer, the
// platform services, the paced frame loop, input and the background/foreground calls.

#include <functional>
#include <string>

#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/Input.h"

namespace engine {
class Application;
}

namespace desktop {

struct ShellHooks {
    /// Called once before the engine shuts down (the game's settings flush belongs here).
    std::function<void()> beforeQuit;

    // Drivers (the bot, a recorder, a replay, a trace) hook into the frames. Frames are
    // counted from start-up, the first is 0; in a window only frames that run count.
    /// Before frame `frame` runs (touches handed to the director now reach it in that
    /// frame); false ends the run before it.
    std::function<bool(long long frame)> beforeFrame;
    /// After frame `frame` has run.
    std::function<void(long long frame)> afterFrame;
    /// Where the window's touches go (frame pixels, y down); unset: straight to the director.
    TouchSink windowTouches;
    /// Each frame in a window steps by this many seconds whatever the clock says (a run
    /// that is recorded or replayed); 0: by the clock. Headless runs always step by the
    /// animation interval.
    double fixedFrameSeconds = 0.0;
};

/// Runs `application` until the window closes, SIGINT/SIGTERM arrive, `options.frames`
/// frames have run or a hook ends it. Returns the process exit code: 0, or 1 when start-up
/// fails or a requested screenshot could not be written.
int runDesktopShell(const Options& options, engine::Application& application,
                    const std::string& programPath, const ShellHooks& hooks = {});

/// The resource root for `requested` (may be ""): the folder given, else the installed
/// game's data folder (share/quindlevarsol beside the executable's bin folder), else
/// "Resources" in the working directory, else "Resources" next to or above the folder of
/// the executable. "" when nothing is found.
std::string findResourceRoot(const std::string& requested, const std::string& executableFolder);

}  // namespace desktop
