// The desktop executable: parses the command line and runs the game (or, with --demo, the
// engine demo) in a window or headless, played by a person, the bot or a recording.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "Native/NativeHost.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/UserDefault.h"
#include "platform/autoplay/RunDriver.h"
#include "platform/desktop/demo/DemoScene.h"
#include "platform/desktop/host/DesktopHost.h"
#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/DesktopShell.h"

namespace {
constexpr const char* kTag = "main";
}  // namespace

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

    desktop::ShellHooks hooks;
    const desktop::Options* runOptions = &options;
    // Files given to the drivers are checked before anything runs: a bad recording is
    // refused with nothing played.
    autoplay::RunDriver driver;
    if (std::string error; !driver.prepare(options, error)) {
        std::fprintf(stderr, "quindlevarsol: %s\n", error.c_str());
        return 2;
    }
    engine::seedRandom(driver.seed());
    QV_LOGI(kTag, "random seed %llu", static_cast<unsigned long long>(driver.seed()));
    driver.install(hooks);
    runOptions = &driver.options();

    std::unique_ptr<engine::Application> application;
    if (options.demo) {
        application = std::make_unique<demo::DemoApplication>();
    } else {
        application = std::make_unique<AppDelegate>();
    }
    // The bridge's calls (screens, ads, links, rewarded videos) go to the desktop host.
    desktop::DesktopHost host;
    host.setShowsHouseAd(options.houseAd);
    NativeInterface::setNativeHost(&host);
    // Nothing the player changed may be lost when the window closes: the writer thread's
    // last save is waited for.
    hooks.beforeQuit = [] {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->flush();
        settings->waitForPendingSave();
    };
    int status =
        desktop::runDesktopShell(*runOptions, *application, argc > 0 ? argv[0] : "", hooks);
    NativeInterface::setNativeHost(nullptr);
    // Scripted runs (CI) treat any warning as a failure; the lines themselves are above.
    if (status == 0 && options.failOnWarning && engine::loggedProblemCount() > 0) {
        std::fprintf(stderr, "quindlevarsol: %d warning or error line(s) logged\n",
                     engine::loggedProblemCount());
        status = desktop::kWarningsLoggedStatus;
    }
    if (!driver.finish() && status == 0) status = 1;
    // The summary is the last line, after everything the shutdown logged.
    if (const std::string summary = driver.summary(); !summary.empty())
        std::printf("%s\n", summary.c_str());
    return status;
}
