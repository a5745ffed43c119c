#pragma once
// The engine's life inside a host application: the application object made when the host
// loads the library, started by the host's first surface, then driven by the host's render
// thread (frames, touches, background and foreground, the back key) until shutdown. Free of
// JNI, so that tests drive it directly; EngineExports.cpp is its JNI face.
//
// States: loaded (an application object that has not started) -> running -> shut down.
//   - Folders and the language are handed in while loaded (the resource and data folders
//     are fixed from start-up on; the language may change until shutdown).
//   - The first `surfaceCreated` gives the director its frame size and a renderer and calls
//     `applicationDidFinishLaunching`. Each later one means the GL context was lost with
//     the old surface: the renderer is rebuilt on the new context (programs are built again,
//     textures upload again from the pixels they keep) and the game goes on where it was.
//   - A start that fails shuts the runtime down.
// Any call that has nothing to act on (a frame before the first surface, a touch after
// shutdown, a second shutdown, ...) does nothing and logs one line.
//
// Renderer: OpenGL ES 2 when the render thread has a current context at `surfaceCreated`,
// else the null renderer, which draws nothing but counts.
//
// Frame time: each frame's dt is the time since the previous frame, clamped by the pacer the
// desktop shell uses too; the first frame after start-up, a new surface or a return to the
// foreground gets one animation interval, so time spent away is never one huge step.
//
// Every call must come on the host's render thread (the thread the surface's GL context is
// current on), which is also the thread of the bridge's callbacks; nothing here locks.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "platform/pacing/FramePacer.h"

namespace engine {
class Application;
class GLES2Renderer;
}  // namespace engine

namespace jni {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// One finger in frame pixels, y measured down from the top of the surface.
struct Pointer {
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class EngineRuntime {
public:
    enum class State { Loaded, Running, ShutDown };
    /// Seconds on a steady clock.
    using Clock = std::function<double()>;

    /// The runtime of the library (the JNI entry points use this one).
    static EngineRuntime& instance();

    /// A runtime with the steady clock, or with `clock` (tests).
    explicit EngineRuntime(Clock clock = {});
    ~EngineRuntime();
    EngineRuntime(const EngineRuntime&) = delete;
    EngineRuntime& operator=(const EngineRuntime&) = delete;

    /// Takes the application object; refused (logged) when one is already held or the
    /// runtime is shut down.
    void adoptApplication(std::unique_ptr<engine::Application> application);

    /// Folder the game's resources are read from (on the device's file system).
    void setResourceFolder(const std::string& path);
    /// Folder for the files the game writes (settings, the share screenshot).
    void setDataFolder(const std::string& path);
    /// The device's locale as the host names it ("ja", "ja-JP", "en_US").
    void setDeviceLanguage(const std::string& locale);

    void surfaceCreated(int width, int height);
    void surfaceChanged(int width, int height);
    void drawFrame();
    /// Several fingers in one call; the engine follows one touch at a time and ignores the
    /// others while it is down.
    void touches(TouchPhase phase, const std::vector<Pointer>& pointers);
    /// The application's background call, then a settings flush (the process may be killed
    /// without another word). Fingers still down are cancelled first.
    void pause();
    /// The application's foreground call.
    void resume();
    /// Posts the back key to the game; true when a listener handled it (else the host does
    /// its default).
    bool backKey();
    /// Flushes the settings and ends the engine and the application object for good. Call
    /// it with the surface's context still current.
    void shutdown();

    State getState() const { return _state; }
    bool isPaused() const { return _paused; }
    /// True when the last surface got the OpenGL ES 2 renderer.
    bool isDrawingWithGL() const { return _glRenderer != nullptr; }

private:
    /// True when running; otherwise logs that `what` is ignored now.
    bool running(const char* what) const;
    static bool validSize(int width, int height, const char* what);
    /// True when a folder may be set now (before start-up, not empty); otherwise logs why.
    bool folderAccepted(const char* what, const std::string& path) const;
    void installRenderer();
    void releaseRenderer(bool contextLost);
    void cancelPointers();

    Clock _clock;
    State _state = State::Loaded;
    bool _paused = false;
    std::unique_ptr<engine::Application> _application;
    std::unique_ptr<engine::GLES2Renderer> _glRenderer;
    std::optional<pacing::FramePacer> _pacer;  // empty: the next frame is a first frame
    std::map<int, engine::Vec2> _pointersDown;
};

}  // namespace jni
