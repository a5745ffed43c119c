#pragma once
// The desktop sound output on SDL2_mixer: music through the mixer's music stream, effects
// on mixer channels. The audio device opens on the first call that needs it; when it
// cannot be opened (no sound card) one warning is logged and the backend carries on as a
// silent `NullAudioBackend`, so the game runs the same without sound.
//
// Limits: pitch is not supported by SDL_mixer; a pitch other than 1 plays at normal pitch
// and is reported once. Pan uses the mixer's stereo panning, gain the channel volume.
// Effect ids hold the channel and a generation count, so an id kept after its sound ended
// never stops the newer sound on the same channel.

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

#include <array>
#include <map>
#include <set>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace desktop {

class SdlMixerAudioBackend final : public engine::AudioBackend {
public:
    /// Mixer channels, i.e. effects that can sound at once.
    static constexpr int kChannelCount = 32;

    SdlMixerAudioBackend();
    /// Frees every loaded sound and closes the device (if this backend opened it).
    ~SdlMixerAudioBackend() override;

    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, const engine::EffectParams& params) override;
    void stopEffect(unsigned id) override;
    bool isEffectPlaying(unsigned id) const override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    /// True once the device is open; false before the first sound and after a failure.
    bool isDeviceOpen() const { return _device == Device::Open; }

private:
    enum class Device { NotTried, Open, Failed };

    /// Opens the device on first use; false when sound is off for good.
    bool ensureOpen();
    /// The channel an id refers to while that id is still its current sound, else -1.
    int channelOf(unsigned id) const;
    /// Decoded once and kept; a file that does not decode is named once and tried again
    /// on the next use.
    template <class Sound, class Decode>
    Sound* loadCached(std::map<std::string, Sound*>& cache, const std::string& path, Decode decode);
    Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadChunk(const std::string& path);
    void freeEverything();

    Device _device = Device::NotTried;
    engine::NullAudioBackend _silent{false};  // stands in when the device cannot open
    std::map<std::string, Mix_Music*> _music;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::set<std::string> _reportedBroken;  // one decode error line per file
    std::string _currentMusic;
    std::array<unsigned, kChannelCount> _channelIds{};
    unsigned _generation = 0;
    bool _reportedPitch = false;
};

}  // namespace desktop
