/*
 * Stands in for a sound output without making any sound: it keeps the playing and paused state
 * that callers can ask about and, if enabled, a list of the calls made. No time passes here, so
 * music stays playing until it is paused or stopped, and only looping effects are remembered.
 * Music and effects share one set of loaded paths.
 */
#include "engine/audio/NullAudioBackend.h"

#include <utility>

namespace engine {

void NullAudioBackend::record(AudioCall call) {
    if (_recordCalls) _calls.push_back(std::move(call));
}

bool NullAudioBackend::preloadMusic(const std::string& path) {
    record({.name = "preloadMusic", .file = path});
    _loaded.insert(path);
    return true;
}

bool NullAudioBackend::playMusic(const std::string& path, bool loop) {
    record({.name = "playMusic", .file = path, .loop = loop});
    _loaded.insert(path);
    _musicPath = path;
    // A track started without loop also stays in this state, as nothing here notices its end; the
    // loop flag is only recorded.
    _musicState = MusicState::Playing;
    return true;
}

void NullAudioBackend::stopMusic(bool releaseData) {
    record({.name = "stopMusic", .releaseData = releaseData});
    // The path is the key to the loaded data, so it has to be used before it is cleared below. It
    // is empty when no track is set.
    if (releaseData && !_musicPath.empty()) _loaded.erase(_musicPath);
    _musicPath.clear();
    _musicState = MusicState::Stopped;
}

void NullAudioBackend::pauseMusic() {
    record({.name = "pauseMusic"});
    // Only a playing track can become paused; otherwise a pause after a stop would let a later
    // resume bring back music that has no path.
    if (_musicState == MusicState::Playing) _musicState = MusicState::Paused;
}

void NullAudioBackend::resumeMusic() {
    record({.name = "resumeMusic"});
    if (_musicState == MusicState::Paused) _musicState = MusicState::Playing;
}

bool NullAudioBackend::isMusicPlaying() const {
    return _musicState == MusicState::Playing;
}

bool NullAudioBackend::preloadEffect(const std::string& path) {
    record({.name = "preloadEffect", .file = path});
    _loaded.insert(path);
    return true;
}

void NullAudioBackend::unloadEffect(const std::string& path) {
    record({.name = "unloadEffect", .file = path});
    _loaded.erase(path);
    // Searches by path because the map is keyed by id and several looping instances of one file
    // may be in it.
    std::erase_if(_effects, [&](const auto& entry) { return entry.second.path == path; });
}

unsigned NullAudioBackend::playEffect(const std::string& path, const EffectParams& params) {
    // A number is used up even for an effect that is not kept, so the next sound gets a different
    // one.
    const unsigned id = _nextEffectId++;
    if (_nextEffectId == 0) _nextEffectId = 1;  // 0 means "did not play"
    record({.name = "playEffect",
            .file = path,
            .loop = params.loop,
            .pitch = params.pitch,
            .pan = params.pan,
            .gain = params.gain,
            .id = id});
    _loaded.insert(path);
    // An effect that does not loop counts as finished at once: its id is returned, but
    // isEffectPlaying is false for it and stopping it changes nothing.
    if (params.loop) _effects[id] = Effect{path, false};
    return id;
}

void NullAudioBackend::stopEffect(unsigned id) {
    record({.name = "stopEffect", .id = id});
    _effects.erase(id);
}

bool NullAudioBackend::isEffectPlaying(unsigned id) const {
    const auto found = _effects.find(id);
    return found != _effects.end() && !found->second.paused;
}

void NullAudioBackend::pauseAllEffects() {
    record({.name = "pauseAllEffects"});
    // Marks just the effects present now; one started afterwards is stored as not paused.
    for (auto& [id, effect] : _effects) effect.paused = true;
}

void NullAudioBackend::resumeAllEffects() {
    record({.name = "resumeAllEffects"});
    for (auto& [id, effect] : _effects) effect.paused = false;
}

void NullAudioBackend::stopAllEffects() {
    record({.name = "stopAllEffects"});
    _effects.clear();
}

}  // namespace engine
