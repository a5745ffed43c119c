#pragma once
// The application object the shells drive: the game's app delegate derives from it, and the
// platform calls it when the application has launched and when it moves to the background
// or back. Exactly one exists at a time; it is not owned by the engine.

namespace engine {

class Application {
public:
    /// The living application object, or null before one is made.
    static Application* getInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    /// Sets up the first scene; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

protected:
    /// Registers this object as the instance; a second one is logged and not registered.
    Application();
};

}  // namespace engine
