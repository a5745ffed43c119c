/*
 * Checks which calls SoundManager lets through to the audio player as effects and music are
 * switched, paused, resumed and stopped. The fixture installs a silent backend that records calls;
 * a test acts through SoundManager and compares the recorded names. Taking the record also clears
 * it, so tests do that right before the step they check, to drop the calls made while setting up.
 * The switches themselves are kept in the settings store, which the sandbox can reload.
 */
#include "Utils/SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/UserDefault.h"
#include "tests/game/support/GameFilesAndAudio.h"
#include "tests/game/support/SettingsSandbox.h"

namespace {

/// A fresh installation with a recording silent backend that finds every file.
class SoundManagerTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the silent audio goes while
    // the sandbox is still in place.
    ~SoundManagerTest() override { qvtest::dropSilentAudio(); }

    static engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }
    SoundManager& sound() { return *SoundManager::getInstance(); }
    /// Names of the backend calls so far, clearing the record.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> names;
        // The names are copied out before the record is cleared, so the returned list stays valid
        // afterwards.
        for (const auto& call : _backend->calls()) names.push_back(call.name);
        _backend->clearCalls();
        return names;
    }

    qvtest::SettingsSandbox _sandbox;
    // Members are initialised in declaration order, so the sandbox is ready before the audio is
    // set up. The fixture does not delete this pointer itself.
    engine::NullAudioBackend* _backend = qvtest::useSilentAudio();
};

using Calls = std::vector<std::string>;

TEST_F(SoundManagerTest, EffectsSwitchedOffPlayNothingAndStayPaused) {
    // Looped, so that it still plays when the switch goes off (a single play is over at
    // once headless).
    const unsigned id = sound().playSound("SE_Coin.mp3", true, 1, 0, 1);
    // An id of 0 means that nothing was started.
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    sound().pauseAllSound();

    sound().setSoundEnable(false);
    EXPECT_FALSE(sound().isSoundEnable());
    EXPECT_FALSE(audio().isEffectPlaying(id)) << "switching off stops what plays";
    // Drops the calls made by the pause and the switch, so the empty record expected below covers
    // only the new effect and the resume.
    takeCalls();
    EXPECT_EQ(sound().playSound("SE_Ball.mp3", false, 1, 0, 1), 0u);
    sound().resumeAllSound();
    EXPECT_EQ(takeCalls(), Calls{}) << "neither a new effect nor a resume reaches the player";

    sound().setSoundEnable(true);
    EXPECT_NE(sound().playSound("SE_Ball.mp3", false, 1, 0, 1), 0u);
}

TEST_F(SoundManagerTest, MusicSwitchedOffStartsNothingButStillPausesAndStops) {
    sound().playBackgroundMusic("BGM_Title.mp3");
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    // Stops the test on an empty record, where calling back() would be undefined.
    ASSERT_FALSE(_backend->calls().empty());
    EXPECT_TRUE(_backend->calls().back().loop) << "music loops by default";

    sound().setBackgroundMusicEnable(false);
    EXPECT_FALSE(sound().isBackgroundMusicPlaying()) << "switching off pauses";
    takeCalls();
    sound().playBackgroundMusic("BGM_InGame.mp3", true);
    sound().resumeBackgroundMusic();
    EXPECT_EQ(takeCalls(), Calls{});
    // The refused request leaves the earlier track as the current one.
    EXPECT_EQ(_backend->currentMusic(), "BGM_Title.mp3");
    sound().pauseBackgroundMusic();
    sound().stopBackgroundMusic();
    const Calls calls = takeCalls();
    // Only the last name is compared, so it stays open whether pausing music that is already
    // paused reaches the backend.
    EXPECT_EQ(calls.back(), "stopMusic");
    EXPECT_TRUE(_backend->isLoaded("BGM_Title.mp3")) << "stop keeps the data";
}

TEST_F(SoundManagerTest, SwitchingMusicOnResumesRatherThanRestarts) {
    sound().playBackgroundMusic("BGM_Title.mp3", true);
    sound().setBackgroundMusicEnable(false);
    takeCalls();
    sound().setBackgroundMusicEnable(true);
    // The list must match exactly, so a call that starts the track again would fail here as well.
    EXPECT_EQ(takeCalls(), Calls{"resumeMusic"});
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    EXPECT_EQ(_backend->currentMusic(), "BGM_Title.mp3");
}

TEST_F(SoundManagerTest, PauseAndResumeAllKeepTheirOrderAndSwitches) {
    sound().playBackgroundMusic("BGM_InGame.mp3");
    sound().playSound("SE_Safe.mp3", false, 1, 0, 1);
    takeCalls();
    sound().pauseAll();
    // Music pauses first and resumes last. The extra parentheses keep the macro from splitting its
    // arguments at the comma inside the braces.
    EXPECT_EQ(takeCalls(), (Calls{"pauseMusic", "pauseAllEffects"}));
    sound().resumeAll();
    EXPECT_EQ(takeCalls(), (Calls{"resumeAllEffects", "resumeMusic"}));

    sound().pauseAll();
    // The music is switched off while everything is paused, so resumeAll has to look at the switch
    // and not just undo the pause.
    sound().setBackgroundMusicEnable(false);
    takeCalls();
    sound().resumeAll();
    EXPECT_EQ(takeCalls(), Calls{"resumeAllEffects"}) << "music stays off";
}

TEST_F(SoundManagerTest, SwitchesAreStoredAsOffFlagsWithoutAFlushOfTheirOwn) {
    sound().setSoundEnable(false);
    sound().setBackgroundMusicEnable(false);
    // The reader looks at the file, so the change is still missing there although the switch is
    // already off in memory.
    EXPECT_FALSE(_sandbox.storedBool(SoundManager::kSoundStateKey, false)) << "not flushed yet";
    engine::UserDefault::getInstance()->flush();
    // The flag is stored inverted: true means off, so a missing key, which reads as false, leaves
    // the sound on.
    EXPECT_TRUE(_sandbox.storedBool(SoundManager::kSoundStateKey, false));
    EXPECT_TRUE(_sandbox.storedBool(SoundManager::kMusicStateKey, false));
    // Reloads from the file, so the switches below have to come from the flushed flags.
    _sandbox.restart();
    EXPECT_FALSE(sound().isSoundEnable());
    EXPECT_FALSE(sound().isBackgroundMusicEnable());
}

}  // namespace
