/*
 * Runs the application from start to finish, either headless in simulated time or in an SDL window
 * paced by a clock. runDesktopShell sets the folders first and then hands over to one of the two
 * runs; each installs the services, sizes the director's frame, starts the application and calls
 * mainLoop with the hooks around it. The windowed run also passes events on, fits the fixed game
 * frame to the drawable and collects screenshot answers, which can turn the exit code to 1. Its
 * teardown goes in a set order: engine, renderer, window, SDL.
 */
#include "platform/desktop/shell/DesktopShell.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLES2Renderer.h"
#include "platform/desktop/services/DesktopServices.h"
#include "platform/desktop/shell/FrameFit.h"
#include "platform/desktop/shell/Input.h"
#include "platform/desktop/shell/LeakCheckSupport.h"
#include "platform/desktop/shell/Window.h"
#include "platform/desktop/shell/WindowState.h"
#include "platform/pacing/FramePacer.h"

#ifndef QV_INSTALLED_DATA_FROM_BIN
// Taken relative to the executable's folder: from /usr/bin it leads to /usr/share/quindlevarsol. A
// build can define another path.
#define QV_INSTALLED_DATA_FROM_BIN "../share/quindlevarsol"
#endif

namespace desktop {
namespace {

constexpr const char* kTag = "shell";

// A signal handler may do very little, so it only sets this flag. The headless loop reads it
// before each frame and leaves through the normal shutdown.
volatile std::sig_atomic_t headlessStopRequested = 0;
void onHeadlessSignal(int) {
    headlessStopRequested = 1;
}

// The steady clock never goes back when the system time is changed. Its zero point is arbitrary,
// so only differences between two readings mean anything.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// Where the screenshot's answer goes; the exit code depends on it.
struct ScreenshotState {
    // A shot that is requested but not answered needs one more frame. `written` stays false both
    // when writing failed and when the shot was never asked for, so it alone decides success.
    bool requested = false;
    bool answered = false;
    bool written = false;
};

// The callback keeps a reference, so `state` must stay alive and in place until the answer has
// come.
engine::CaptureCallback screenshotCallback(ScreenshotState& state) {
    return [&state](bool succeeded, const std::string& path) {
        state.answered = true;
        state.written = succeeded;
        if (succeeded)
            QV_LOGI(kTag, "screenshot written to %s", path.c_str());
        else
            QV_LOGE(kTag, "screenshot could not be written to %s", path.c_str());
    };
}

void applyFolders(const Options& options, const std::string& programPath) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string executableFolder;
    // SDL allocates this string and the caller frees it. When SDL cannot tell the folder, the one
    // in the program's own path is used, which is empty if the program was started by its bare
    // name.
    if (char* base = SDL_GetBasePath()) {
        executableFolder = base;
        SDL_free(base);
    } else if (!programPath.empty()) {
        executableFolder = std::filesystem::path(programPath).parent_path().string();
    }
    const std::string root = findResourceRoot(options.resourcesDir, executableFolder);
    // A missing folder is only a warning here; runDesktopShell makes it an error when --resources
    // asked for one.
    if (root.empty()) {
        QV_LOGW(kTag, "no Resources folder found (give one with --resources DIR)");
    } else {
        QV_LOGI(kTag, "game files from %s", root.c_str());
        files->setResourceRoot(root);
    }
    // This has to happen before runWindowed asks for the path of the window state file, which lies
    // in the writable folder.
    if (!options.dataDir.empty()) files->setWritablePath(options.dataDir);
}

// The hook runs while the engine is still whole. The audio player ends after the director, so it
// is still there while the scenes go.
void shutDownEngine(const ShellHooks& hooks) {
    if (hooks.beforeQuit) hooks.beforeQuit();
    engine::Director::destroyInstance();
    engine::AudioPlayer::getInstance()->end();
}

int runHeadless(const Options& options, engine::Application& application, const ShellHooks& hooks) {
    // No sound device is opened, but SDL_mixer users that open one anyway get the dummy.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    installDesktopServices(/*headless=*/true, nullptr);
    engine::Director* director = engine::Director::getInstance();
    // No window is kept for a run without one: the frame is the command line's alone.
    const WindowState launch = chooseLaunchWindow(options, std::nullopt);
    director->setFrameSize(static_cast<float>(launch.width), static_cast<float>(launch.height));
    if (!options.screenshotPath.empty()) {
        QV_LOGI(kTag, "--screenshot %s: headless mode draws no pixels, so no image will be written",
                options.screenshotPath.c_str());
    }
    if (!application.applicationDidFinishLaunching()) {
        QV_LOGE(kTag, "the application did not start");
        shutDownEngine(hooks);
        return 1;
    }
    if (options.showStats) director->setDisplayStats(true);
    if (!options.screenshotsAt.empty()) {
        QV_LOGI(kTag,
                "--screenshot-at: headless mode draws no pixels, so no image will be written");
    }
    std::signal(SIGINT, onHeadlessSignal);
    std::signal(SIGTERM, onHeadlessSignal);
    // Simulated time: every frame is one animation interval, as fast as the CPU allows.
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        // A signal ends the run like a reached frame limit: the summary is logged, the engine is
        // shut down and the status is 0.
        if (headlessStopRequested) break;
        // A hook that returns false ends the run before this frame is played, so afterFrame is not
        // called for it.
        if (hooks.beforeFrame && !hooks.beforeFrame(frame)) break;
        // The interval is read anew for each frame, so a change made by the application takes
        // effect on the next one.
        director->mainLoop(static_cast<float>(director->getAnimationInterval()));
        if (hooks.afterFrame) hooks.afterFrame(frame);
    }
    // Copied now because shutDownEngine destroys the director.
    const engine::RenderStats stats = director->getRenderer().getLastFrameStats();
    QV_LOGI(kTag, "headless run done: %llu frames, last frame %u draw calls, %u quads",
            director->getTotalFrames(), stats.drawCalls, stats.quads);
    shutDownEngine(hooks);
    return 0;
}

int runWindowed(const Options& options, engine::Application& application, const ShellHooks& hooks) {
    // Mouse events made up from touches would be a second, doubled touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        QV_LOGE(kTag, "SDL cannot start its video system: %s", SDL_GetError());
        return 1;
    }
    // An empty path means there is nowhere to keep the window's state; it is then neither read
    // here nor written at the end.
    const std::string statePath =
        engine::FileUtils::getInstance()->writableFilePath(kWindowStateFileName);
    WindowState state =
        chooseLaunchWindow(options, statePath.empty() ? std::nullopt : readWindowState(statePath));
    std::unique_ptr<Window> window =
        Window::create("Quindlevarsol", state.width, state.height, options.desktopGl, options.vsync,
                       state.fullscreen);
    // Failures up to the renderer undo only what exists so far. No services are installed yet, so
    // shutDownEngine and its hook are not called.
    if (!window) {
        SDL_Quit();
        return 1;
    }
    // The window comes first because the renderer needs its GL context. The shader dialect follows
    // the context the window reports, not the command line's wish.
    std::unique_ptr<engine::GLES2Renderer> renderer = engine::GLES2Renderer::create(
        window->getContextKind() == ContextKind::GLES2 ? engine::ShaderDialect::GLES2
                                                       : engine::ShaderDialect::DesktopGL);
    if (!renderer) {
        window.reset();
        SDL_Quit();
        return 1;
    }
    keepLoadedLibrariesUntilExit();  // the GL driver is loaded now
    QV_LOGI(kTag, "%s context: %s, vsync %s", contextKindName(window->getContextKind()),
            engine::GLES2Renderer::describeContext().c_str(), window->isVsyncOn() ? "on" : "off");

    installDesktopServices(/*headless=*/false, window->getSdlWindow());
    engine::Director* director = engine::Director::getInstance();
    // The game is laid out once, for the drawable it starts with (turned if a full screen
    // or the window manager made it portrait); later sizes only rescale that frame.
    int frameWidth = 0, frameHeight = 0;
    // The drawable is measured in pixels, which on a high-density display can be more than the
    // window's own units.
    window->getDrawableSize(frameWidth, frameHeight);
    if (turnToLandscape(frameWidth, frameHeight)) {
        QV_LOGI(kTag,
                "the window is taller than wide; the game's landscape frame is shown "
                "between bars");
    }
    director->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    // The director gets a plain pointer and ownership stays here, so the renderer may be released
    // only after the director is destroyed.
    director->setRenderer(renderer.get());

    // When the hooks supply `began`, their whole sink replaces the direct path to the director, so
    // a driver can see or withhold the window's touches. Otherwise the four lambdas hand each
    // touch straight on.
    TouchInput input(
        hooks.windowTouches.began
            ? hooks.windowTouches
            : TouchSink{
                  [director](int id, float x, float y) { director->handleTouchBegan(id, x, y); },
                  [director](int id, float x, float y) { director->handleTouchMoved(id, x, y); },
                  [director](int id, float x, float y) { director->handleTouchEnded(id, x, y); },
                  [director](int id, float x, float y) {
                      director->handleTouchCancelled(id, x, y);
                  }});
    // Runs once at the start and again on each size change. Drawing and input get the same fit, so
    // a touch lands on what is drawn under it even when bars surround the frame.
    auto fitFrameToWindow = [&] {
        int surfaceWidth = 0, surfaceHeight = 0;
        window->getDrawableSize(surfaceWidth, surfaceHeight);
        const FrameFit fit =
            FrameFit::fit(static_cast<float>(frameWidth), static_cast<float>(frameHeight),
                          surfaceWidth, surfaceHeight);
        renderer->setPresentation(fit.surfaceWidth, fit.surfaceHeight, fit.x, fit.y, fit.width,
                                  fit.height);
        input.setFrameGeometry(fit, window->getPixelsPerWindowUnit());
        // The size to come back to and to keep is the windowed one.
        if (!window->isFullscreen()) window->getWindowSize(state.width, state.height);
    };
    fitFrameToWindow();

    int exitCode = 0;
    if (!application.applicationDidFinishLaunching()) {
        QV_LOGE(kTag, "the application did not start");
        // No early return is needed: a non-zero code keeps the loop and both screenshot steps from
        // running, and the common teardown below still does its work.
        exitCode = 1;
    }
    if (options.showStats) director->setDisplayStats(true);

    ScreenshotState screenshot;
    // Entry i belongs to request i. The vector must not grow after this, because the capture
    // callbacks hold references to its elements.
    std::vector<ScreenshotState> screenshotsAt(options.screenshotsAt.size());
    pacing::FramePacer pacer(director->getAnimationInterval());
    bool running = exitCode == 0;
    bool inBackground = false;
    long long frames = 0;
    auto enterBackground = [&] {
        // Minimizing can bring both a minimize and a focus event. The flag lets the application
        // hear of each change once.
        if (inBackground) return;
        inBackground = true;
        // The release of a held touch may never reach a window without focus, so the touch is
        // cancelled before the application is told.
        input.cancelActiveTouch();
        application.applicationDidEnterBackground();
    };
    auto enterForeground = [&] {
        if (!inBackground) return;
        inBackground = false;
        application.applicationWillEnterForeground();
    };

    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                // The rest of the queue is still handled; the check after the inner loop then ends
                // the run before another frame.
                running = false;
            } else if (event.type == SDL_WINDOWEVENT) {
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        enterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        enterForeground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        fitFrameToWindow();
                        break;
                    default:
                        break;
                }
            } else if (event.type == SDL_KEYDOWN) {
                // Key repeats are ignored, or holding F11 would flip the mode again and again.
                if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
                    const bool fullscreen = !window->isFullscreen();
                    // The kept state changes only when the switch worked, so the next start does
                    // not ask for a mode this window never reached.
                    if (window->setFullscreen(fullscreen)) {
                        state.fullscreen = fullscreen;
                        QV_LOGI(kTag, "full screen %s", fullscreen ? "on" : "off");
                    }
                }
                // Escape would be the phone's back key, but none of the game's screens
                // listens for one, so it does nothing here either.
            } else {
                input.handleEvent(event);
            }
        }
        if (!running) break;

        pacer.setInterval(director->getAnimationInterval());
        if (!director->isAnimating()) {
            // Stopped (in the background): nothing is drawn; wait for events without spinning.
            director->mainLoop(0.0f);
            // With a null event SDL leaves what arrived in the queue for the next poll. The wait
            // ends after 100 ms at the latest.
            SDL_WaitEventTimeout(nullptr, 100);
            // Skipping the rest leaves `frames` and the hooks untouched, so time spent stopped
            // does not count towards --frames.
            continue;
        }
        if (const double wait = pacer.secondsUntilNextFrame(nowSeconds()); wait > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        // The clock is read again because a sleep can last longer than asked; the pacer gets the
        // time at which the frame really starts.
        const double paced = pacer.beginFrame(nowSeconds());
        // With a fixed step the pacer still sets the speed on screen, but the game advances by the
        // same amount each frame however late the frame is.
        const double dt = hooks.fixedFrameSeconds > 0.0 ? hooks.fixedFrameSeconds : paced;
        if (hooks.beforeFrame && !hooks.beforeFrame(frames)) break;
        // With --frames 600 the last frame is number 599. With the default of -1 no frame is the
        // last.
        const bool lastFrame = options.frames > 0 && frames + 1 >= options.frames;
        if (lastFrame && !options.screenshotPath.empty()) {
            screenshot.requested = true;
            // The capture is asked for before mainLoop so that it takes the frame about to be
            // drawn.
            renderer->captureScreenToPath(screenshotCallback(screenshot), options.screenshotPath);
        }
        for (size_t i = 0; i < options.screenshotsAt.size(); ++i) {
            // The whole list is searched each time, so entries may stand in any order and two may
            // name the same frame.
            if (options.screenshotsAt[i].frame != frames) continue;
            screenshotsAt[i].requested = true;
            renderer->captureScreenToPath(screenshotCallback(screenshotsAt[i]),
                                          options.screenshotsAt[i].path);
        }
        director->mainLoop(static_cast<float>(dt));
        window->swap();
        if (hooks.afterFrame) hooks.afterFrame(frames);
        ++frames;
        // The loop is left through the flag after the swap and the hook, so the last frame is
        // shown and reported like the others.
        if (lastFrame) running = false;
    }

    if (exitCode == 0 && !options.screenshotsAt.empty()) {
        // A shot of the very last frame has been requested but not answered, for instance frame
        // 599 of 600. One more call with zero time answers all such shots without moving the game
        // on.
        bool waiting = false;
        for (const ScreenshotState& shot : screenshotsAt)
            waiting |= shot.requested && !shot.answered;
        // The answer comes at the start of the next frame.
        if (waiting) director->mainLoop(0.0f);
        for (size_t i = 0; i < screenshotsAt.size(); ++i) {
            if (!screenshotsAt[i].requested) {
                QV_LOGE(kTag, "--screenshot-at %lld: the run ended before that frame",
                        options.screenshotsAt[i].frame);
            }
            // This also covers shots that were never requested, so a run that ends too early
            // fails.
            if (!screenshotsAt[i].written) exitCode = 1;
        }
    }

    // An earlier failure skips this step. A run closed by hand needs two calls of mainLoop, one to
    // draw the captured frame and one to bring the answer; a run that reached --frames needs at
    // most the second.
    if (!options.screenshotPath.empty() && exitCode == 0) {
        // Quitting from the background still leaves an image: the frame is drawn as it stands.
        if (!director->isAnimating()) director->startAnimation();
        if (!screenshot.requested) {
            // Closed by the person or a signal: draw the frame once more to capture it.
            screenshot.requested = true;
            renderer->captureScreenToPath(screenshotCallback(screenshot), options.screenshotPath);
            director->mainLoop(0.0f);
        }
        // The answer comes at the start of the next frame.
        if (!screenshot.answered) director->mainLoop(0.0f);
        if (!screenshot.written) exitCode = 1;
    }
    QV_LOGI(kTag, "%lld frames shown", frames);
    // A scripted run (--frames) leaves the person's window as it was.
    if (options.frames < 0 && !statePath.empty()) writeWindowState(statePath, state);

    // Scenes and textures go while the context is still current, then the renderer.
    shutDownEngine(hooks);
    // The window owns the GL context, so it goes after the renderer. The audio player has already
    // ended in shutDownEngine, as it must before SDL_Quit.
    renderer.reset();
    window.reset();
    SDL_Quit();
    return exitCode;
}

}  // namespace

// Looks in a fixed order: the requested folder alone, the installed data, the working directory,
// then the executable's folder and two levels above it. An empty result means none was found.
std::string findResourceRoot(const std::string& requested, const std::string& executableFolder) {
    namespace fs = std::filesystem;
    // With an error code the checks do not throw; a folder that cannot be examined counts as
    // absent.
    std::error_code error;
    // A requested folder that does not exist is not replaced by the search below, so a mistyped
    // name does not quietly run other files.
    if (!requested.empty()) return fs::is_directory(requested, error) ? requested : "";
    if (!executableFolder.empty()) {
        // An installed game uses its own files wherever it is started from.
        const fs::path installed = fs::path(executableFolder) / QV_INSTALLED_DATA_FROM_BIN;
        if (fs::is_directory(installed, error)) return installed.lexically_normal().string();
    }
    if (fs::is_directory("Resources", error)) return "Resources";
    if (executableFolder.empty()) return "";
    fs::path folder = fs::path(executableFolder);
    if (!folder.has_filename()) folder = folder.parent_path();  // "bin/" names "bin"
    // From /work/game/build/bin this tries Resources in bin, then build, then game, and stops
    // there.
    for (int up = 0; up < 3 && !folder.empty(); ++up) {
        const fs::path candidate = folder / "Resources";
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
        const fs::path parent = folder.parent_path();
        // The parent of a root folder is the root itself, so going on would only repeat the same
        // check.
        if (parent == folder) break;
        folder = parent;
    }
    return "";
}

int runDesktopShell(const Options& options, engine::Application& application,
                    const std::string& programPath, const ShellHooks& hooks) {
    applyFolders(options, programPath);
    // findResourceRoot gives an existing requested folder back unchanged, so a different root here
    // means that the request was not met. The check comes before either run starts, so nothing has
    // to be shut down.
    if (!options.resourcesDir.empty() &&
        engine::FileUtils::getInstance()->getResourceRoot() != options.resourcesDir) {
        QV_LOGE(kTag, "--resources %s: no such folder", options.resourcesDir.c_str());
        return 1;
    }
    return options.headless ? runHeadless(options, application, hooks)
                            : runWindowed(options, application, hooks);
}

}  // namespace desktop
