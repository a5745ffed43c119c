#include "engine/audio/AudioPlayer.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kTag = "audio";

// The game names sounds by file name ("SE_Coin.mp3") and relies on the search paths;
// a path relative to the working directory (tools, tests) is accepted after them.
std::string resolveDefault(const std::string& name) {
    const FileUtils& files = *FileUtils::getInstance();
    // Ask first: fullPathForFilename logs a miss, and the player reports misses itself.
    if (files.isFileExist(name)) return files.fullPathForFilename(name);
    std::error_code error;
    return std::filesystem::is_regular_file(name, error) ? name : std::string();
}

EffectParams sanitised(bool loop, float pitch, float pan, float gain) {
    EffectParams params;
    params.loop = loop;
    // NaN fails every comparison, so each test below also catches it.
    params.pitch = pitch > 0.0f && std::isfinite(pitch) ? pitch : 1.0f;
    params.pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    params.gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
    return params;
}

}  // namespace

AudioPlayer* AudioPlayer::getInstance() {
    static AudioPlayer instance;
    return &instance;
}

AudioPlayer::AudioPlayer()
    : _backend(std::make_unique<NullAudioBackend>(false)), _resolver(resolveDefault) {}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Destroy the old backend first so that two never hold the device at once.
    _backend.reset();
    _backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>(false);
}

void AudioPlayer::setFileResolver(FileResolver resolver) {
    _resolver = resolver ? std::move(resolver) : FileResolver(resolveDefault);
    _reportedMissing.clear();
}

void AudioPlayer::end() {
    setBackend(nullptr);
}

std::string AudioPlayer::resolve(const std::string& file) {
    std::string path = file.empty() ? std::string() : _resolver(file);
    // A missing effect may be asked for on every coin: report it once, not every time.
    if (path.empty() && _reportedMissing.insert(file).second) {
        if (file.empty()) {
            QV_LOGW(kTag, "empty file name: nothing to play");
        } else {
            QV_LOGW(kTag, "%s: not found", file.c_str());
        }
    }
    return path;
}

void AudioPlayer::preloadBackgroundMusic(const std::string& file) {
    if (const std::string path = resolve(file); !path.empty()) _backend->preloadMusic(path);
}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    if (const std::string path = resolve(file); !path.empty()) _backend->playMusic(path, loop);
}

void AudioPlayer::stopBackgroundMusic(bool releaseData) {
    _backend->stopMusic(releaseData);
}
void AudioPlayer::pauseBackgroundMusic() {
    _backend->pauseMusic();
}
void AudioPlayer::resumeBackgroundMusic() {
    _backend->resumeMusic();
}
bool AudioPlayer::isBackgroundMusicPlaying() const {
    return _backend->isMusicPlaying();
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    const std::string path = resolve(file);
    if (path.empty()) return 0;
    return _backend->playEffect(path, sanitised(loop, pitch, pan, gain));
}

void AudioPlayer::stopEffect(unsigned id) {
    if (id != 0) _backend->stopEffect(id);
}

bool AudioPlayer::isEffectPlaying(unsigned id) const {
    return id != 0 && _backend->isEffectPlaying(id);
}

void AudioPlayer::pauseAllEffects() {
    _backend->pauseAllEffects();
}
void AudioPlayer::resumeAllEffects() {
    _backend->resumeAllEffects();
}
void AudioPlayer::stopAllEffects() {
    _backend->stopAllEffects();
}

void AudioPlayer::preloadEffect(const std::string& file) {
    if (const std::string path = resolve(file); !path.empty()) _backend->preloadEffect(path);
}

void AudioPlayer::unloadEffect(const std::string& file) {
    // Unloading something never loaded is not worth a "not found" line.
    if (file.empty()) return;
    if (const std::string path = _resolver(file); !path.empty()) _backend->unloadEffect(path);
}

}  // namespace engine
