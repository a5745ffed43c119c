#pragma once
// The desktop message box: SDL's simple dialog over the game window when the video system
// is up; otherwise (headless, or the dialog fails) the engine's log line.

#include "engine/platform/MessageBox.h"

struct SDL_Window;

namespace desktop {

class SdlMessageBoxPresenter final : public engine::MessageBoxPresenter {
public:
    /// `parent` (may be null) is not owned and must outlive the presenter or be replaced.
    explicit SdlMessageBoxPresenter(SDL_Window* parent = nullptr) : _parent(parent) {}

    void setParentWindow(SDL_Window* parent) { _parent = parent; }

    /// Blocks until the player closes the dialog.
    void showMessageBox(const std::string& message, const std::string& title) override;

private:
    SDL_Window* _parent;
    engine::LogMessageBoxPresenter _log;
};

}  // namespace desktop
