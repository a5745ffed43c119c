#pragma once
// Installs the desktop implementations of the engine's platform services: the sound
// output and the message box. The device language needs nothing: the engine's default
// source already reads the desktop environment.

#include <memory>

#include "engine/audio/AudioBackend.h"

struct SDL_Window;

namespace desktop {

/// The sound output for this run: silent (recording nothing) when `headless`, else
/// SDL_mixer, which itself goes silent with one warning when no device can be opened.
std::unique_ptr<engine::AudioBackend> createDesktopAudioBackend(bool headless);

/// Hands the audio player its backend and installs the message box presenter, whose
/// dialogs sit over `window` (may be null). Call once at start-up; call
/// `engine::AudioPlayer::getInstance()->end()` before `SDL_Quit`.
void installDesktopServices(bool headless, SDL_Window* window);

}  // namespace desktop
