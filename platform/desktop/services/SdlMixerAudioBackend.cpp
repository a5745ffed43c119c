#include "platform/desktop/services/SdlMixerAudioBackend.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace desktop {
namespace {

constexpr const char* kTag = "audio";
constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;               // stereo, so that pan means something
constexpr int kBufferFrames = 1024;              // ~23 ms: low latency without underruns
constexpr unsigned kGenerationMask = 0xFFFFFFu;  // the id's upper 24 bits

// Turns a side's share into the mixer's 0 to 255 level: 0.5 gives 127.5, which rounds to 128. The
// share must lie within 0 to 1, or the result does not fit a Uint8.
Uint8 panLevel(float side) {
    return static_cast<Uint8>(std::lround(255.0f * side));
}

}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend() = default;

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // In the other two states there is nothing to undo: sounds are loaded only with the device
    // open, and a failed ensureOpen has already taken back its own SDL steps.
    if (_device != Device::Open) return;
    freeEverything();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::ensureOpen() {
    if (_device != Device::NotTried) return _device == Device::Open;
    // Set before the attempt, so that each early return below leaves the state at Failed and no
    // later call tries the device again.
    _device = Device::Failed;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        QV_LOGW(kTag, "no audio device (%s); sound is off", SDL_GetError());
        return false;
    }
    const int decoders = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kOutputChannels, kBufferFrames) != 0) {
        QV_LOGW(kTag, "no audio device (%s); sound is off", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // A missing decoder is not fatal: the device stays in use for the formats that do work.
    if ((decoders & MIX_INIT_MP3) == 0) {
        QV_LOGW(kTag, "no mp3 decoder (%s); mp3 files will not play", Mix_GetError());
    }
    // The mixer starts with 8 channels. The count must match _channelIds, which has one entry per
    // channel.
    Mix_AllocateChannels(kChannelCount);
    _device = Device::Open;
    return true;
}

void SdlMixerAudioBackend::freeEverything() {
    // Playback is halted before the data it reads is freed.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : _music) Mix_FreeMusic(music);
    for (auto& [path, chunk] : _chunks) Mix_FreeChunk(chunk);
    _music.clear();
    _chunks.clear();
    _currentMusic.clear();
}

// Music and chunks share this lookup and differ only in the decode call. The cache owns the
// returned pointer, so callers must not free it; it stays valid until stopMusic, unloadEffect or
// freeEverything drops the entry.
template <class Sound, class Decode>
Sound* SdlMixerAudioBackend::loadCached(std::map<std::string, Sound*>& cache,
                                        const std::string& path, Decode decode) {
    if (const auto found = cache.find(path); found != cache.end()) return found->second;
    Sound* sound = decode(path.c_str());
    if (sound == nullptr) {
        if (_reportedBroken.insert(path).second) {
            QV_LOGW(kTag, "%s: cannot decode (%s)", path.c_str(), Mix_GetError());
        }
        return nullptr;
    }
    cache.emplace(path, sound);
    return sound;
}

Mix_Music* SdlMixerAudioBackend::loadMusic(const std::string& path) {
    return loadCached(_music, path, [](const char* file) { return Mix_LoadMUS(file); });
}

Mix_Chunk* SdlMixerAudioBackend::loadChunk(const std::string& path) {
    return loadCached(_chunks, path, [](const char* file) { return Mix_LoadWAV(file); });
}

bool SdlMixerAudioBackend::preloadMusic(const std::string& path) {
    if (!ensureOpen()) return _silent.preloadMusic(path);
    return loadMusic(path) != nullptr;
}

bool SdlMixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!ensureOpen()) return _silent.playMusic(path, loop);
    Mix_Music* music = loadMusic(path);
    // The load comes before the halt, so a file that cannot be decoded leaves the current track
    // playing.
    if (music == nullptr) return false;
    Mix_HaltMusic();
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        QV_LOGW(kTag, "%s: cannot play (%s)", path.c_str(), Mix_GetError());
        // The former track is already halted, so its name must not stay behind as the current one.
        _currentMusic.clear();
        return false;
    }
    // A pause of the replaced track must not carry over to the new one.
    Mix_ResumeMusic();
    _currentMusic = path;
    return true;
}

void SdlMixerAudioBackend::stopMusic(bool releaseData) {
    if (_device == Device::Failed) return _silent.stopMusic(releaseData);
    if (_device != Device::Open) return;
    Mix_HaltMusic();
    if (releaseData) {
        // Just the current track's data goes; other preloaded music stays cached. A track that has
        // run to its end still counts as current, so its data can be released too.
        if (const auto found = _music.find(_currentMusic); found != _music.end()) {
            Mix_FreeMusic(found->second);
            _music.erase(found);
        }
    }
    _currentMusic.clear();
}

void SdlMixerAudioBackend::pauseMusic() {
    if (_device == Device::Failed) return _silent.pauseMusic();
    // Pausing with nothing playing would leave the mixer's pause flag set for later.
    if (_device == Device::Open && Mix_PlayingMusic() != 0) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeMusic() {
    if (_device == Device::Failed) return _silent.resumeMusic();
    if (_device == Device::Open && Mix_PausedMusic() != 0) Mix_ResumeMusic();
}

bool SdlMixerAudioBackend::isMusicPlaying() const {
    if (_device == Device::Failed) return _silent.isMusicPlaying();
    // The mixer reports paused music as playing; ours does not.
    return _device == Device::Open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

bool SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    if (!ensureOpen()) return _silent.preloadEffect(path);
    return loadChunk(path) != nullptr;
}

void SdlMixerAudioBackend::unloadEffect(const std::string& path) {
    if (_device == Device::Failed) return _silent.unloadEffect(path);
    // Before the device has opened the cache is empty, so the call ends here without touching the
    // mixer.
    const auto found = _chunks.find(path);
    if (found == _chunks.end()) return;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Mix_GetChunk also names the last chunk of a channel that has finished; halting such a
        // channel changes nothing. Channels that have moved on to another chunk are left alone.
        if (Mix_GetChunk(channel) == found->second) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(found->second);
    _chunks.erase(found);
}

unsigned SdlMixerAudioBackend::playEffect(const std::string& path,
                                          const engine::EffectParams& params) {
    if (!ensureOpen()) return _silent.playEffect(path, params);
    Mix_Chunk* chunk = loadChunk(path);
    if (chunk == nullptr) return 0;
    if (params.pitch != 1.0f && !_reportedPitch) {
        _reportedPitch = true;
        QV_LOGI(kTag, "pitch is not supported here; effects play at normal pitch");
    }

    // Pick the channel ourselves so volume and pan are set before the first sample mixes.
    // Paused channels count as busy, so a paused effect is never cut off.
    int channel = 0;
    while (channel < kChannelCount && Mix_Playing(channel) != 0) ++channel;
    if (channel == kChannelCount) {
        QV_LOGD(kTag, "%s: all %d channels busy; effect dropped", path.c_str(), kChannelCount);
        return 0;
    }
    // Gain 1 becomes MIX_MAX_VOLUME, which is 128, and gain 0.5 becomes 64. Volume and panning are
    // set on every play, so nothing is inherited from the channel's former effect.
    Mix_Volume(channel, static_cast<int>(std::lround(params.gain * MIX_MAX_VOLUME)));
    // Panning only lowers the opposite side: pan 0.5 gives left 128 and right 255, pan -0.25 gives
    // left 255 and right 191, and pan 0 leaves both at 255.
    Mix_SetPanning(channel, panLevel(params.pan > 0.0f ? 1.0f - params.pan : 1.0f),
                   panLevel(params.pan < 0.0f ? 1.0f + params.pan : 1.0f));
    if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) {
        QV_LOGD(kTag, "%s: cannot play (%s)", path.c_str(), Mix_GetError());
        return 0;
    }
    // The generation wraps after 24 bits and skips 0. Generation 1 on channel 0 gives id 257, and
    // generation 2 on channel 4 gives 517. Storing channel + 1 keeps the low byte above 0, so a
    // started effect's id never equals the 0 returned for failure.
    _generation = (_generation + 1) & kGenerationMask;
    if (_generation == 0) _generation = 1;
    const unsigned id = (_generation << 8) | static_cast<unsigned>(channel + 1);
    _channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

// Id 0 has a low byte of 0, gives channel -1 and is refused. If channel 0 has gone from id 257 to
// 513, the old 257 no longer matches and gives -1. An entry stays after its sound ends by itself,
// so a match alone does not mean that the sound is playing.
int SdlMixerAudioBackend::channelOf(unsigned id) const {
    const int channel = static_cast<int>(id & 0xFFu) - 1;
    if (channel < 0 || channel >= kChannelCount) return -1;
    return _channelIds[static_cast<size_t>(channel)] == id ? channel : -1;
}

void SdlMixerAudioBackend::stopEffect(unsigned id) {
    if (_device == Device::Failed) return _silent.stopEffect(id);
    if (_device != Device::Open) return;
    if (const int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
}

bool SdlMixerAudioBackend::isEffectPlaying(unsigned id) const {
    if (_device == Device::Failed) return _silent.isEffectPlaying(id);
    if (_device != Device::Open) return false;
    const int channel = channelOf(id);
    // The mixer counts a paused channel as playing, so the pause is tested separately.
    return channel >= 0 && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0;
}

void SdlMixerAudioBackend::pauseAllEffects() {
    if (_device == Device::Failed) return _silent.pauseAllEffects();
    if (_device == Device::Open) Mix_Pause(-1);
}

void SdlMixerAudioBackend::resumeAllEffects() {
    if (_device == Device::Failed) return _silent.resumeAllEffects();
    if (_device == Device::Open) Mix_Resume(-1);
}

void SdlMixerAudioBackend::stopAllEffects() {
    if (_device == Device::Failed) return _silent.stopAllEffects();
    // Channel -1 stands for all channels; the music has its own stream and goes on.
    if (_device == Device::Open) Mix_HaltChannel(-1);
}

}  // namespace desktop
