/*
 * Owns an SDL window together with its GL context and answers size, scale and full-screen queries
 * about it. create() tries the context kinds in order and hands out an object only when both
 * window and context exist, so the other methods use _window without checking it.
 */
#include "platform/desktop/shell/Window.h"

#include "engine/base/Log.h"

namespace desktop {

namespace {
// Below this the game's buttons and text are too small to use.
constexpr int kMinimumWidth = 320, kMinimumHeight = 180;
}  // namespace

// Each attempt sets the attributes, opens a window and then asks for a context; the first kind to
// pass all three wins. With desktopGlOnly just the OpenGL 2.1 attempt is made.
std::unique_ptr<Window> Window::create(const std::string& title, int width, int height,
                                       bool desktopGlOnly, bool vsync, bool fullscreen) {
    std::unique_ptr<Window> window(new Window());
    const ContextKind kinds[] = {ContextKind::GLES2, ContextKind::DesktopGL21};
    for (ContextKind kind : kinds) {
        if (desktopGlOnly && kind == ContextKind::GLES2) continue;
        // The window is made anew for each kind: its pixel format may depend on the API.
        requestContextAttributes(kind);
        Uint32 flags =
            SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                                 SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!sdlWindow) {
            QV_LOGI("shell", "no window for %s: %s", contextKindName(kind), SDL_GetError());
            continue;
        }
        SDL_GLContext context = createContext(sdlWindow, kind);
        if (!context) {
            // The members are not set yet, so the destructor would not free this window.
            SDL_DestroyWindow(sdlWindow);
            continue;
        }
        // Stored only after both steps succeeded, so testing _window below also covers the
        // context.
        window->_window = sdlWindow;
        window->_context = context;
        window->_kind = kind;
        SDL_SetWindowMinimumSize(sdlWindow, kMinimumWidth, kMinimumHeight);
        break;
    }
    if (!window->_window) {
        QV_LOGE("shell", "cannot open a %d x %d window with an OpenGL ES 2.0 or OpenGL 2.1 context",
                width, height);
        return nullptr;
    }
    // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
    if (vsync)
        window->_vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    // SDL's message here is from the plain vsync attempt, the last one to fail. The window is
    // still returned, with _vsync false.
    if (vsync && !window->_vsync) QV_LOGI("shell", "vsync not available: %s", SDL_GetError());
    return window;
}

Window::~Window() {
    // The context goes first, while the window it was made for still exists.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
}

void Window::getDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(_window, &width, &height);
}

void Window::getWindowSize(int& width, int& height) const {
    SDL_GetWindowSize(_window, &width, &height);
}

bool Window::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the mode that create() and
    // setFullscreen() use is recognised.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::setFullscreen(bool fullscreen) {
    // The desktop variant keeps the display's current resolution instead of switching the video
    // mode; 0 goes back to a window.
    const Uint32 flags = fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u;
    if (SDL_SetWindowFullscreen(_window, flags) != 0) {
        QV_LOGW("shell", "cannot %s full screen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return false;
    }
    return true;
}

float Window::getPixelsPerWindowUnit() const {
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(_window, &pixelWidth, &pixelHeight);
    // Taken from the widths alone: 2560 pixels across 1280 window units gives 2. A zero width
    // gives 1 rather than a division by zero.
    return windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth)
                           : 1.0f;
}

}  // namespace desktop
