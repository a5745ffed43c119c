/*
 * Chooses the sound output and the message box for a run from one headless flag: the null backend
 * with the engine's logging presenter, or SDL's mixer with SDL's dialogs.
 */
#include "platform/desktop/services/DesktopServices.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/platform/MessageBox.h"
#include "platform/desktop/services/SdlMessageBoxPresenter.h"
#include "platform/desktop/services/SdlMixerAudioBackend.h"

namespace desktop {

std::unique_ptr<engine::AudioBackend> createDesktopAudioBackend(bool headless) {
    if (headless) return std::make_unique<engine::NullAudioBackend>(false);
    return std::make_unique<SdlMixerAudioBackend>();
}

void installDesktopServices(bool headless, SDL_Window* window) {
    // No device is opened here: the SDL backend waits for the first call that loads or plays a
    // sound.
    engine::AudioPlayer::getInstance()->setBackend(createDesktopAudioBackend(headless));
    if (headless) {
        engine::setMessageBoxPresenter(nullptr);  // the logging one
    } else {
        engine::setMessageBoxPresenter(std::make_unique<SdlMessageBoxPresenter>(window));
    }
}

}  // namespace desktop
