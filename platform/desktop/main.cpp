// The desktop executable: parses the command line and runs the game (or, until the game is
// built in, the engine demo) in a window or headless.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Native/NativeHost.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "platform/desktop/demo/DemoScene.h"
#include "platform/desktop/host/DesktopHost.h"
#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/DesktopShell.h"
#ifdef QV_HAVE_GAME_APP
#include "App/AppDelegate.h"
#endif

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const desktop::ParseResult parsed = desktop::parseCommandLine(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "quindlevarsol: %s\n", parsed.error.c_str());
        return 2;
    }
    const desktop::Options& options = *parsed.options;
    if (options.help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quindlevarsol %s\n", QV_VERSION);
        return 0;
    }

    std::unique_ptr<engine::Application> application;
#ifdef QV_HAVE_GAME_APP
    if (!options.demo) application = std::make_unique<AppDelegate>();
#endif
    if (!application) application = std::make_unique<demo::DemoApplication>();
    // The bridge's calls (screens, ads, links, rewarded videos) go to the desktop host.
    desktop::DesktopHost host;
    NativeInterface::setNativeHost(&host);
    desktop::ShellHooks hooks;
    // Nothing the player changed may be lost when the window closes: the writer thread's
    // last save is waited for.
    hooks.beforeQuit = [] {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->flush();
        settings->waitForPendingSave();
    };
    const int status =
        desktop::runDesktopShell(options, *application, argc > 0 ? argv[0] : "", hooks);
    NativeInterface::setNativeHost(nullptr);
    // Scripted runs (CI) treat any warning as a failure; the lines themselves are above.
    if (status == 0 && options.failOnWarning && engine::loggedProblemCount() > 0) {
        std::fprintf(stderr, "quindlevarsol: %d warning or error line(s) logged\n",
                     engine::loggedProblemCount());
        return desktop::kWarningsLoggedStatus;
    }
    return status;
}
