#pragma once
// The game's window with its GL context: resizable, and full screen on request (the
// desktop's own size, no mode change). Its drawable size at launch is the director's
// frame size; later sizes only change how that frame is shown (FrameFit).

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/shell/GLContext.h"

namespace desktop {

class Window {
public:
    /// A shown window of `width` x `height` pixels (the size it returns to from full
    /// screen) with a current context (ES 2 first, unless `desktopGlOnly`); null and one
    /// log line when neither kind can be had.
    static std::unique_ptr<Window> create(const std::string& title, int width, int height,
                                          bool desktopGlOnly, bool vsync, bool fullscreen = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* getSdlWindow() const { return _window; }
    ContextKind getContextKind() const { return _kind; }
    /// Pixels of the drawable (may exceed the window size on HiDPI screens).
    void getDrawableSize(int& width, int& height) const;
    /// Drawable pixels per window coordinate unit (mouse positions come in the latter).
    float getPixelsPerWindowUnit() const;
    /// Window units (what --size and the kept window size count in).
    void getWindowSize(int& width, int& height) const;
    bool isFullscreen() const;
    /// False with one log line when the display refuses.
    bool setFullscreen(bool fullscreen);
    bool isVsyncOn() const { return _vsync; }
    void swap() { SDL_GL_SwapWindow(_window); }

private:
    Window() = default;

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    ContextKind _kind = ContextKind::GLES2;
    bool _vsync = false;
};

}  // namespace desktop
