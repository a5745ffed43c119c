#pragma once
// The interface every sound output implements. `AudioPlayer` hands it resolved file paths
// and already-sanitised arguments; a backend only has to play them.
//
// Contract shared by every backend (the contract tests check each one):
// - One music track at a time. Playing music while music plays (or is paused) replaces it.
// - Music and effects that are paused report "not playing"; resume continues where the
//   sound stopped. Resume with nothing paused, pause with nothing playing and stop with
//   nothing loaded do nothing.
// - Effect ids are never 0 and never reused for a newer sound, so a stale id cannot touch
//   a sound started later. Unknown or stale ids are ignored.
// - Effects started while others are paused play at once.
// - Unloading an effect stops its playing instances.

#include <string>

namespace engine {

/// Per-effect playback parameters, already clamped by `AudioPlayer`.
struct EffectParams {
    bool loop = false;   ///< repeat until stopped
    float pitch = 1.0f;  ///< playback rate factor, > 0
    float pan = 0.0f;    ///< -1 left .. 0 centre .. 1 right
    float gain = 1.0f;   ///< 0 silent .. 1 full volume
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Decodes/opens a track ahead of time. False when it cannot be decoded.
    virtual bool preloadMusic(const std::string& path) = 0;
    /// Starts `path` from the beginning, replacing any current track. False on failure.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    /// Stops the track; `releaseData` also frees its decoded data.
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// True while a track is audible: false when stopped, finished or paused.
    virtual bool isMusicPlaying() const = 0;

    /// Decodes an effect into memory so its first play has no delay. False on failure.
    virtual bool preloadEffect(const std::string& path) = 0;
    /// Frees a decoded effect; its playing instances stop.
    virtual void unloadEffect(const std::string& path) = 0;
    /// Starts an effect; returns its id, or 0 when it could not play.
    virtual unsigned playEffect(const std::string& path, const EffectParams& params) = 0;
    virtual void stopEffect(unsigned id) = 0;
    /// True while the effect with this id is audible (not paused, finished or stopped).
    virtual bool isEffectPlaying(unsigned id) const = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
};

}  // namespace engine
