#pragma once
// Runs an application on the desktop: the window (or none, headless), the renderer, the
// platform services, the paced frame loop, input and the background/foreground calls.

#include <functional>
#include <string>

#include "platform/desktop/shell/CommandLine.h"

namespace engine {
class Application;
}

namespace desktop {

struct ShellHooks {
    /// Called once before the engine shuts down (the game's settings flush belongs here).
    std::function<void()> beforeQuit;
};

/// Runs `application` until the window closes, SIGINT/SIGTERM arrive or `options.frames`
/// frames have run. Returns the process exit code: 0, or 1 when start-up fails or a
/// requested screenshot could not be written.
int runDesktopShell(const Options& options, engine::Application& application,
                    const std::string& programPath, const ShellHooks& hooks = {});

/// The resource root for `requested` (may be ""): the folder given, else the installed
/// game's data folder (share/quindlevarsol beside the executable's bin folder), else
/// "Resources" in the working directory, else "Resources" next to or above the folder of
/// the executable. "" when nothing is found.
std::string findResourceRoot(const std::string& requested, const std::string& executableFolder);

}  // namespace desktop
