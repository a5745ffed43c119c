#pragma once
// The engine's simple audio player: one background music track and any number of short
// effects, over a replaceable `AudioBackend`. Main thread only.
//
// Semantics the game relies on:
// - File names go through the file resolver; the default one looks a name up through
//   `FileUtils` (search paths, then the resource root), then takes it as a path relative
//   to the working directory. A name it cannot find logs one line, "audio: <name>: not found", the
//   first time it is asked for, and the call does nothing (`playEffect` returns 0). Nothing ever
//   crashes on a missing or broken sound file.
// - Playing music while music plays (or is paused) replaces it.
// - Pause then resume continues where the sound was; resume with nothing paused does
//   nothing; `isBackgroundMusicPlaying` is false while paused.
// - Without an audio device every call is a silent no-op that still keeps the same
//   playing/paused state, so game logic behaves the same with or without sound.
// - Effect ids are never 0 and a stale id never affects a newer sound.

#include "engine/audio/AudioBackend.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace engine {

class AudioPlayer {
public:
    /// Maps a file name to the path handed to the backend; "" means "not found".
    using FileResolver = std::function<std::string(const std::string& name)>;

    /// The one player, created on first use; starts with a silent backend that records
    /// nothing and the default resolver (see the top of this file).
    static AudioPlayer* getInstance();

    /// Takes ownership of `backend`; null installs a silent, non-recording one. The
    /// previous backend is destroyed (its sounds stop).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    /// The current backend, owned by the player; valid until the next `setBackend`/`end`.
    AudioBackend* getBackend() const { return _backend.get(); }

    /// Replaces the resolver; an empty function restores the default. Forgets which
    /// names were already reported missing.
    void setFileResolver(FileResolver resolver);

    /// Releases the backend (closing the audio device) and goes silent. The shell calls
    /// it before shutting its platform layer down.
    void end();

    /// Loads a track ahead of time so that playing it later starts at once.
    void preloadBackgroundMusic(const std::string& file);
    /// Starts `file` from the beginning, replacing any current track.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    /// Stops the track; `releaseData` also frees its loaded data.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// False when stopped, finished or paused.
    bool isBackgroundMusicPlaying() const;

    /// Starts an effect. `pitch` > 0 (1 = normal; NaN or <= 0 becomes 1), `pan` in
    /// [-1, 1] (NaN becomes 0), `gain` in [0, 1] (NaN becomes 1); out-of-range values
    /// are clamped. Returns the effect id, or 0 when nothing plays.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    /// Stops one effect; ids that are stale, unknown or 0 are ignored.
    void stopEffect(unsigned id);
    /// Whether the effect with this id is audible now.
    bool isEffectPlaying(unsigned id) const;
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    /// Decodes an effect into memory ahead of time.
    void preloadEffect(const std::string& file);
    /// Frees a decoded effect; its playing instances stop.
    void unloadEffect(const std::string& file);

    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

private:
    AudioPlayer();
    ~AudioPlayer();

    /// The path for `file`, or "" after reporting it missing.
    std::string resolve(const std::string& file);

    std::unique_ptr<AudioBackend> _backend;
    FileResolver _resolver;
    std::set<std::string> _reportedMissing;
};

}  // namespace engine
