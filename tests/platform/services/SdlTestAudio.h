#pragma once
// Helpers for tests that drive the real SDL_mixer backend.

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace sdltest {

constexpr const char* kEffect = "tests/data/audio/tone_effect.mp3";
constexpr const char* kShortEffect = "tests/data/audio/tone_effect.wav";
constexpr const char* kMusic = "tests/data/audio/tone_music.mp3";
constexpr const char* kBroken = "tests/data/audio/broken.mp3";

/// Whether this SDL build has the named audio driver ("dummy", "disk").
inline bool hasAudioDriver(const std::string& name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        if (name == SDL_GetAudioDriver(i)) return true;
    }
    return false;
}

/// Polls `done` until it holds or `limit` passes; returns its last answer.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace sdltest
