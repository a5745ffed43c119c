#include "platform/desktop/services/SdlMessageBoxPresenter.h"

#include "engine/base/Log.h"

#include <SDL.h>

namespace desktop {

void SdlMessageBoxPresenter::showMessageBox(const std::string& message, const std::string& title) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                 _parent) == 0) {
        return;
    }
    // Nothing to show it on: the notice still reaches whoever reads the log.
    _log.showMessageBox(message, title);
}

}  // namespace desktop
