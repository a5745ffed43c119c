#pragma once
// A silent backend for headless runs and tests. It keeps the state needed to answer the
// is-playing queries by the shared contract and, when asked to, records every call.
// It decodes nothing, so a sound has no length here: an effect that does not loop is over
// as soon as it started (and costs nothing to remember), a looped one plays until stopped.

#include "engine/audio/AudioBackend.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

/// One call as the backend received it. Fields a call does not take keep their defaults.
struct AudioCall {
    // Braced defaults let designated initializers leave fields out without a warning.
    std::string name{};  ///< the backend method, e.g. "playEffect"
    std::string file{};  ///< resolved path, when the call takes one
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    unsigned id = 0;           ///< effect id returned (playEffect) or given (stopEffect)
    bool releaseData = false;  ///< stopMusic's argument

    bool operator==(const AudioCall&) const = default;
};

class NullAudioBackend final : public AudioBackend {
public:
    /// `recordCalls` false keeps memory flat in long headless runs.
    explicit NullAudioBackend(bool recordCalls = true) : _recordCalls(recordCalls) {}

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, const EffectParams& params) override;
    void stopEffect(unsigned id) override;
    bool isEffectPlaying(unsigned id) const override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    /// Every call so far, oldest first (empty when not recording).
    const std::vector<AudioCall>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }

    /// The current track's path ("" when none); it stays set while paused.
    const std::string& currentMusic() const { return _musicPath; }
    /// Whether `path` holds decoded data (preloaded or played, not yet released).
    bool isLoaded(const std::string& path) const { return _loaded.count(path) != 0; }

private:
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string path;
        bool paused = false;
    };

    void record(AudioCall call);

    bool _recordCalls;
    std::vector<AudioCall> _calls;
    std::set<std::string> _loaded;
    std::string _musicPath;
    MusicState _musicState = MusicState::Stopped;
    std::map<unsigned, Effect> _effects;  // the looped ones still playing or paused
    unsigned _nextEffectId = 1;
};

}  // namespace engine
