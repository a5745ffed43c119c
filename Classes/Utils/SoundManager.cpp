/*
 * Keeps two "off" flags in memory, copied to the settings on each change, and checks them before a
 * call that would start or resume sound. Pausing and stopping go straight to the audio player,
 * whatever the flags say.
 */
#include "Utils/SoundManager.h"

#include <string>

#include "engine/audio/AudioPlayer.h"
#include "engine/io/UserDefault.h"

namespace {

engine::AudioPlayer& audio() {
    return *engine::AudioPlayer::getInstance();
}
engine::UserDefault& store() {
    return *engine::UserDefault::getInstance();
}

}  // namespace

SoundManager* SoundManager::getInstance() {
    // Never destroyed: a sound may be asked for while the process shuts down.
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() {
    reload();
}

void SoundManager::reload() {
    // A key not stored yet reads as false, so both switches start on.
    _soundDisabled = store().getBoolForKey(kSoundStateKey, false);
    _musicDisabled = store().getBoolForKey(kMusicStateKey, false);
}

void SoundManager::setSoundEnable(bool enable) {
    _soundDisabled = !enable;
    // The stored value is the inverse of the argument: setSoundEnable(false) writes true.
    store().setBoolForKey(kSoundStateKey, _soundDisabled);
    if (!enable) audio().stopAllEffects();
}

void SoundManager::setBackgroundMusicEnable(bool enable) {
    _musicDisabled = !enable;
    store().setBoolForKey(kMusicStateKey, _musicDisabled);
    if (enable) {
        // A track asked for while music was off never reached the player, so this does not start
        // it.
        audio().resumeBackgroundMusic();
    } else if (audio().isBackgroundMusicPlaying()) {
        audio().pauseBackgroundMusic();
    }
}

unsigned SoundManager::playSound(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    // The request is dropped, not queued: switching effects on later does not play it.
    if (_soundDisabled) return 0;
    return audio().playEffect(file, loop, pitch, pan, gain);
}

void SoundManager::pauseAllSound() {
    audio().pauseAllEffects();
}

void SoundManager::resumeAllSound() {
    if (!_soundDisabled) audio().resumeAllEffects();
}

void SoundManager::stopAllSound() {
    audio().stopAllEffects();
}

void SoundManager::playBackgroundMusic(const std::string& file) {
    playBackgroundMusic(file, true);
}

void SoundManager::playBackgroundMusic(const std::string& file, bool loop) {
    if (_musicDisabled) return;
    audio().playBackgroundMusic(file, loop);
}

void SoundManager::pauseBackgroundMusic() {
    audio().pauseBackgroundMusic();
}

void SoundManager::resumeBackgroundMusic() {
    // Music paused by the switch is still held by the player, so an unguarded resume would make it
    // heard while off.
    if (!_musicDisabled) audio().resumeBackgroundMusic();
}

void SoundManager::stopBackgroundMusic() {
    audio().stopBackgroundMusic(false);
}

bool SoundManager::isBackgroundMusicPlaying() const {
    return audio().isBackgroundMusicPlaying();
}

void SoundManager::pauseAll() {
    pauseBackgroundMusic();
    pauseAllSound();
}

void SoundManager::resumeAll() {
    // Goes through the guarded methods, not audio(), so that returning to the foreground respects
    // both switches.
    resumeAllSound();
    resumeBackgroundMusic();
}
