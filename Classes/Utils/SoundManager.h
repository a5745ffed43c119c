#pragma once
// The one gate for sound: effects and background music through the engine's audio player,
// each behind the player's switch. The switches are stored as "off" flags ("sound_state",
// "music_state": true = off) and written without a flush of their own (the next flush of
// the settings file takes them along).

#include <string>

class SoundManager {
public:
    static constexpr const char* kSoundStateKey = "sound_state";
    static constexpr const char* kMusicStateKey = "music_state";

    /// The one instance; the first call reads the switches.
    static SoundManager* getInstance();

    bool isSoundEnable() const { return !_soundDisabled; }
    bool isBackgroundMusicEnable() const { return !_musicDisabled; }
    /// Switching off stops every playing effect.
    void setSoundEnable(bool enable);
    /// Switching on resumes paused music (it does not restart it); switching off pauses
    /// music that is playing.
    void setBackgroundMusicEnable(bool enable);

    /// The effect id, or 0 when effects are off or nothing plays.
    unsigned playSound(const std::string& file, bool loop, float pitch, float pan, float gain);
    void pauseAllSound();
    /// Does nothing while effects are off.
    void resumeAllSound();
    void stopAllSound();

    /// Looped.
    void playBackgroundMusic(const std::string& file);
    /// Does nothing while music is off.
    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    /// Does nothing while music is off.
    void resumeBackgroundMusic();
    /// Stops the music and keeps its data loaded.
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    /// Music, then effects (going to the background).
    void pauseAll();
    /// Effects, then music, each behind its switch (back in the foreground).
    void resumeAll();

    /// Re-reads the stored switches (the state a fresh launch would see).
    void reload();

private:
    SoundManager();

    bool _soundDisabled = false;
    bool _musicDisabled = false;
};
