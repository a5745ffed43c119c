/*
 * Runs the engine for a host through three one-way states and checks them at each entry point.
 * Surfaces build or rebuild the renderer, frames feed a paced time step into the director's main
 * loop, and touches go to the director while a map remembers where each finger down was last, so
 * that a pause can cancel them. The runtime owns the application and the GL renderer; the director
 * gets only a plain pointer to the latter, so it is detached before the renderer is destroyed.
 */
#include "platform/jni/EngineRuntime.h"

#include <chrono>

#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Language.h"
#include "engine/render/GLES2Renderer.h"

namespace jni {
namespace {

constexpr const char* kTag = "runtime";

// A steady clock does not jump when the wall time is set; its start point is arbitrary, so only
// differences between two readings mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// The locale the host named, kept until it names another.
class HostLanguageSource final : public engine::LanguageSource {
public:
    explicit HostLanguageSource(std::string locale) : _locale(std::move(locale)) {}
    std::string localeName() const override { return _locale; }

private:
    std::string _locale;
};

const char* stateName(EngineRuntime::State state) {
    switch (state) {
        case EngineRuntime::State::Loaded:
            return "before start-up";
        case EngineRuntime::State::Running:
            return "while running";
        case EngineRuntime::State::ShutDown:
            return "after shutdown";
    }
    return "?";
}

const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "touches began";
        case TouchPhase::Moved:
            return "touches moved";
        case TouchPhase::Ended:
            return "touches ended";
        case TouchPhase::Cancelled:
            return "touches cancelled";
    }
    return "touches";
}

}  // namespace

EngineRuntime& EngineRuntime::instance() {
    // Never deleted, so no destructor runs at process exit, when other static objects may be gone
    // already and no GL context need be current.
    static EngineRuntime* runtime = new EngineRuntime();  // lives as long as the library
    return *runtime;
}

EngineRuntime::EngineRuntime(Clock clock) : _clock(clock ? std::move(clock) : steadySeconds) {}

EngineRuntime::~EngineRuntime() {
    if (_state != State::ShutDown) shutdown();
}

void EngineRuntime::adoptApplication(std::unique_ptr<engine::Application> application) {
    if (_state == State::ShutDown || _application) {
        QV_LOGE(kTag, "an application object %s: the new one is dropped",
                _application ? "exists already" : "cannot start after shutdown");
        return;
    }
    _application = std::move(application);
}

bool EngineRuntime::running(const char* what) const {
    if (_state == State::Running) return true;
    QV_LOGW(kTag, "%s %s: ignored", what, stateName(_state));
    return false;
}

bool EngineRuntime::validSize(int width, int height, const char* what) {
    if (width > 0 && height > 0) return true;
    QV_LOGE(kTag, "%s of %d x %d pixels: ignored", what, width, height);
    return false;
}

bool EngineRuntime::folderAccepted(const char* what, const std::string& path) const {
    if (_state != State::Loaded) {
        QV_LOGW(kTag, "%s %s: ignored (it is fixed at start-up)", what, stateName(_state));
        return false;
    }
    if (path.empty()) {
        QV_LOGE(kTag, "an empty %s: ignored", what);
        return false;
    }
    return true;
}

void EngineRuntime::setResourceFolder(const std::string& path) {
    if (folderAccepted("resource folder", path))
        engine::FileUtils::getInstance()->setResourceRoot(path);
}

void EngineRuntime::setDataFolder(const std::string& path) {
    if (folderAccepted("data folder", path))
        engine::FileUtils::getInstance()->setWritablePath(path);
}

void EngineRuntime::setDeviceLanguage(const std::string& locale) {
    if (_state == State::ShutDown) {
        QV_LOGW(kTag, "device language %s: ignored", stateName(_state));
        return;
    }
    engine::setLanguageSource(std::make_unique<HostLanguageSource>(locale));
}

void EngineRuntime::surfaceCreated(int width, int height) {
    if (_state == State::ShutDown) {
        QV_LOGW(kTag, "surface created %s: ignored", stateName(_state));
        return;
    }
    if (!validSize(width, height, "a surface")) return;
    // Only the loaded state can lack an application object: Running is entered below with one
    // held, and only shutdown drops it.
    if (_state == State::Loaded && !_application) {
        QV_LOGE(kTag, "a surface but no application object: nothing to start");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // Must come before installRenderer, which overwrites _glRenderer: the old renderer's GL names
    // belong to the lost context, and it has to be told so before it is destroyed.
    if (_state == State::Running) releaseRenderer(/*contextLost=*/true);
    installRenderer();
    // The time spent without a surface or building the renderer would otherwise count into the
    // next frame's step.
    _pacer.reset();
    if (_state == State::Running) {
        QV_LOGI(kTag, "new surface of %d x %d pixels: the game goes on on a new context", width,
                height);
        return;
    }
    QV_LOGI(kTag, "first surface of %d x %d pixels: starting the application", width, height);
    // Set before the launch call, so that calls coming back into the runtime during it find it
    // running, and so that the shutdown after a failed start takes the full path: settings,
    // director, audio and renderer, not just the application object.
    _state = State::Running;
    if (!_application->applicationDidFinishLaunching()) {
        QV_LOGE(kTag, "the application did not start: shutting down");
        shutdown();
    }
}

void EngineRuntime::surfaceChanged(int width, int height) {
    if (!running("surface changed") || !validSize(width, height, "a surface change")) return;
    engine::Director::getInstance()->setFrameSize(static_cast<float>(width),
                                                  static_cast<float>(height));
}

void EngineRuntime::drawFrame() {
    if (!running("draw frame")) return;
    engine::Director* director = engine::Director::getInstance();
    // An empty pacer is made anew, with no earlier frame to measure from. The interval is set on
    // each frame, so that a change to the director's interval takes effect at the next one.
    if (!_pacer) _pacer.emplace(director->getAnimationInterval());
    _pacer->setInterval(director->getAnimationInterval());
    director->mainLoop(static_cast<float>(_pacer->beginFrame(_clock())));
}

void EngineRuntime::touches(TouchPhase phase, const std::vector<Pointer>& pointers) {
    if (!running(phaseName(phase))) return;
    if (_paused) {
        QV_LOGW(kTag, "%s in the background: ignored", phaseName(phase));
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    for (const Pointer& p : pointers) {
        switch (phase) {
            case TouchPhase::Began:
                // The map is updated before the director is called, here and in the other phases,
                // so while game code runs it already reflects this event.
                _pointersDown[p.id] = {p.x, p.y};
                director->handleTouchBegan(p.id, p.x, p.y);
                break;
            case TouchPhase::Moved:
                // A move of a finger that is not in the map is forwarded but adds no entry, so
                // cancelPointers reports only fingers that began. Finger 1 down at (10, 20) and
                // moved to (15, 25) is later cancelled at (15, 25).
                if (auto found = _pointersDown.find(p.id); found != _pointersDown.end())
                    found->second = {p.x, p.y};
                director->handleTouchMoved(p.id, p.x, p.y);
                break;
            case TouchPhase::Ended:
                _pointersDown.erase(p.id);
                director->handleTouchEnded(p.id, p.x, p.y);
                break;
            case TouchPhase::Cancelled:
                _pointersDown.erase(p.id);
                director->handleTouchCancelled(p.id, p.x, p.y);
                break;
        }
    }
}

void EngineRuntime::cancelPointers() {
    engine::Director* director = engine::Director::getInstance();
    for (const auto& [id, at] : _pointersDown) director->handleTouchCancelled(id, at.x, at.y);
    _pointersDown.clear();
}

void EngineRuntime::pause() {
    if (!running("pause")) return;
    if (_paused) {
        QV_LOGI(kTag, "pause while in the background: ignored");
        return;
    }
    // With the flag set first, touches arriving from here on are refused. The cancels go out
    // before the application's background call, so the game holds no finger when it gets that
    // call.
    _paused = true;
    cancelPointers();
    _application->applicationDidEnterBackground();
    // The host may kill the process any time after this returns: the save must be on disk.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->flush();
    settings->waitForPendingSave();
}

void EngineRuntime::resume() {
    if (!running("resume")) return;
    if (!_paused) {
        QV_LOGI(kTag, "resume while in the foreground: ignored");
        return;
    }
    _paused = false;
    // Without this the first frame back would measure its step from the last frame before the
    // pause.
    _pacer.reset();
    _application->applicationWillEnterForeground();
}

bool EngineRuntime::backKey() {
    if (!running("back key")) return false;
    if (_paused) {
        QV_LOGW(kTag, "back key in the background: ignored");
        return false;
    }
    engine::EventCustom event(engine::kEventBackKey);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
    // A listener claims the key by stopping the event; one that only looks at it leaves the result
    // false.
    return event.isStopped();
}

void EngineRuntime::shutdown() {
    if (_state == State::ShutDown) {
        QV_LOGW(kTag, "shutdown %s: ignored", stateName(_state));
        return;
    }
    // Remembered before the state changes. Setting ShutDown first makes calls that teardown code
    // sends back here do nothing, a second shutdown included. A runtime that never started has no
    // engine to end, so only the application object is dropped.
    const bool started = _state == State::Running;
    _state = State::ShutDown;
    _pointersDown.clear();
    if (started) {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->flush();
        settings->waitForPendingSave();
        // Scenes and textures go while the context is still current, then the renderer.
        engine::Director::destroyInstance();
        engine::AudioPlayer::getInstance()->end();
        releaseRenderer(/*contextLost=*/false);
    }
    _application.reset();
    QV_LOGI(kTag, "shut down");
}

// Expects _glRenderer to be empty. On either fallback it stays so, which is what isDrawingWithGL
// reports, and the director is handed null.
void EngineRuntime::installRenderer() {
    engine::Director* director = engine::Director::getInstance();
    if (!engine::GLES2Renderer::hasCurrentContext()) {
        QV_LOGI(kTag, "no GL context on the render thread: drawing with the null renderer");
        director->setRenderer(nullptr);
        return;
    }
    _glRenderer = engine::GLES2Renderer::create(engine::ShaderDialect::GLES2);
    if (!_glRenderer) {
        QV_LOGE(kTag, "the GL context cannot run the engine's programs: drawing nothing");
        director->setRenderer(nullptr);
        return;
    }
    QV_LOGI(kTag, "drawing with OpenGL ES 2: %s", engine::GLES2Renderer::describeContext().c_str());
    director->setRenderer(_glRenderer.get());
}

void EngineRuntime::releaseRenderer(bool contextLost) {
    // On shutdown the director is already destroyed, so it is only peeked at; on a new surface it
    // exists and must let go of the raw pointer before the reset below.
    if (engine::Director* director = engine::Director::peekInstance())
        director->setRenderer(nullptr);
    if (!_glRenderer) return;
    if (contextLost) _glRenderer->abandonContext();
    _glRenderer.reset();
}

}  // namespace jni
