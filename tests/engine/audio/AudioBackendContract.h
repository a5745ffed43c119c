/*
 * Drives a backend purely through the engine::AudioBackend interface and judges it by what its
 * queries and returned ids report, so one set of expectations can serve different implementations.
 * The fixture builds a new backend from the case's factory before each test and destroys it
 * afterwards, so no playback state passes between tests. Music is checked by running tables of
 * steps against that backend, effects by holding their ids and asking which still play. File names
 * from the case go to the backend unchanged, so they must be names it accepts as they stand.
 */
#pragma once
// The behaviour every AudioBackend shares, as a parameterised suite. A test binary
// includes this header in exactly one source file and instantiates the suite with a
// factory for its backend:
//   INSTANTIATE_TEST_SUITE_P(Null, AudioBackendContract, testing::Values(BackendCase{...}));
// Looped sounds are used throughout so that a real device's clock cannot end a sound in
// the middle of a check.

#include "engine/audio/AudioBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct BackendCase {
    std::string name;
    // Called once per test, from SetUp. It must return a new, non-null backend, which the fixture
    // then owns.
    std::function<std::unique_ptr<engine::AudioBackend>()> create;
    std::string musicA;  ///< two decodable tracks
    std::string musicB;
    std::string effectA;  ///< two decodable effects
    // Must name a different file from effectA: the unload test expects a sound of effectB to
    // survive unloading effectA.
    std::string effectB;
};

// GoogleTest makes this part of the test's name, so it has to be non-empty, unique within one
// instantiation and free of spaces and punctuation.
inline std::string backendCaseName(const testing::TestParamInfo<BackendCase>& info) {
    return info.param.name;
}

class AudioBackendContract : public testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override {
        _backend = GetParam().create();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // _backend without checking it.
        ASSERT_NE(_backend, nullptr);
    }
    void TearDown() override { _backend.reset(); }

    std::unique_ptr<engine::AudioBackend> _backend;
};

namespace contract {

enum class MusicOp { PlayA, PlayB, Pause, Resume, Stop, StopAndRelease };

struct MusicStep {
    MusicOp op;
    // What isMusicPlaying() must return straight after op. A paused track counts as not playing.
    bool playingAfter;
};

struct MusicScenario {
    const char* name;
    std::vector<MusicStep> steps;
};

}  // namespace contract

TEST_P(AudioBackendContract, MusicPlayingStateFollowsPauseResumeAndReplace) {
    using namespace contract;
    const std::vector<MusicScenario> scenarios = {
        {"pause and resume",
         {{MusicOp::PlayA, true},
          {MusicOp::Pause, false},
          {MusicOp::Pause, false},
          {MusicOp::Resume, true},
          {MusicOp::Resume, true}}},
        {"resume with nothing paused does nothing",
         {{MusicOp::Resume, false},
          {MusicOp::PlayA, true},
          {MusicOp::Stop, false},
          {MusicOp::Resume, false}}},
        {"pause with nothing playing leaves no pause behind",
         {{MusicOp::Pause, false}, {MusicOp::PlayA, true}}},
        {"playing replaces the current track",
         {{MusicOp::PlayA, true}, {MusicOp::PlayB, true}, {MusicOp::Stop, false}}},
        {"playing over a paused track starts it unpaused",
         {{MusicOp::PlayA, true}, {MusicOp::Pause, false}, {MusicOp::PlayB, true}}},
        {"stop of a paused track forgets the pause",
         {{MusicOp::PlayA, true},
          {MusicOp::Pause, false},
          {MusicOp::Stop, false},
          {MusicOp::Resume, false}}},
        {"released data can be played again",
         {{MusicOp::PlayA, true},
          {MusicOp::StopAndRelease, false},
          {MusicOp::StopAndRelease, false},
          {MusicOp::PlayA, true}}},
    };
    const BackendCase& param = GetParam();
    for (const MusicScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // All scenarios run on the same backend, so each must begin from silence. The first one
        // ends with track A playing; without this stop, the second would see true after its
        // opening Resume, where it expects false.
        _backend->stopMusic(false);
        ASSERT_FALSE(_backend->isMusicPlaying());
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const MusicStep& step = scenario.steps[i];
            switch (step.op) {
                case MusicOp::PlayA:
                    EXPECT_TRUE(_backend->playMusic(param.musicA, true));
                    break;
                case MusicOp::PlayB:
                    EXPECT_TRUE(_backend->playMusic(param.musicB, true));
                    break;
                case MusicOp::Pause:
                    _backend->pauseMusic();
                    break;
                case MusicOp::Resume:
                    _backend->resumeMusic();
                    break;
                case MusicOp::Stop:
                    _backend->stopMusic(false);
                    break;
                case MusicOp::StopAndRelease:
                    _backend->stopMusic(true);
                    break;
            }
            // Checked after each step, so a wrong state in the middle cannot be hidden by a later
            // step that corrects it. The index counts from 0: "after step 2" is the third step.
            EXPECT_EQ(_backend->isMusicPlaying(), step.playingAfter) << "after step " << i;
        }
    }
}

TEST_P(AudioBackendContract, PreloadedMusicPlays) {
    EXPECT_TRUE(_backend->preloadMusic(GetParam().musicA));
    EXPECT_FALSE(_backend->isMusicPlaying()) << "preloading must not start the track";
    EXPECT_TRUE(_backend->playMusic(GetParam().musicA, true));
    EXPECT_TRUE(_backend->isMusicPlaying());
}

TEST_P(AudioBackendContract, EffectsPauseResumeAndStopTogether) {
    const engine::EffectParams looped{.loop = true};
    const unsigned first = _backend->playEffect(GetParam().effectA, looped);
    const unsigned second = _backend->playEffect(GetParam().effectB, looped);
    // Zero means that no sound started. The checks stop here in that case, since the queries below
    // would say nothing about pausing.
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(_backend->isEffectPlaying(first));
    EXPECT_TRUE(_backend->isEffectPlaying(second));

    // Pausing makes an effect report false but must not retire its id: the same first and second
    // have to report true again after the resume below.
    _backend->pauseAllEffects();
    EXPECT_FALSE(_backend->isEffectPlaying(first));
    EXPECT_FALSE(_backend->isEffectPlaying(second));

    // A new effect plays at once even while the others are paused, and does not take
    // a paused effect's place.
    const unsigned third = _backend->playEffect(GetParam().effectA, looped);
    ASSERT_NE(third, 0u);
    EXPECT_TRUE(_backend->isEffectPlaying(third));

    _backend->resumeAllEffects();
    EXPECT_TRUE(_backend->isEffectPlaying(first));
    EXPECT_TRUE(_backend->isEffectPlaying(second));
    _backend->resumeAllEffects();  // nothing paused: no change
    EXPECT_TRUE(_backend->isEffectPlaying(first));

    _backend->stopAllEffects();
    for (unsigned id : {first, second, third}) EXPECT_FALSE(_backend->isEffectPlaying(id));
    _backend->resumeAllEffects();  // stopped effects do not come back
    for (unsigned id : {first, second, third}) EXPECT_FALSE(_backend->isEffectPlaying(id));
}

TEST_P(AudioBackendContract, StaleOrUnknownIdsNeverTouchANewerSound) {
    const engine::EffectParams looped{.loop = true};
    const unsigned old = _backend->playEffect(GetParam().effectA, looped);
    ASSERT_NE(old, 0u);
    _backend->stopEffect(old);
    EXPECT_FALSE(_backend->isEffectPlaying(old));

    // The freed slot is reused for the newer sound; its id must differ from the old one.
    const unsigned newer = _backend->playEffect(GetParam().effectA, looped);
    ASSERT_NE(newer, 0u);
    EXPECT_NE(newer, old);
    // Four kinds of id that must miss: one already stopped, the "no sound" value, all bits set,
    // and the live id with bit 8 flipped. If newer were 5, the last would be 261, equal in the low
    // eight bits, so a backend that compared only those would stop the wrong sound.
    for (unsigned stale : {old, 0u, 0xFFFFFFFFu, newer ^ 0x100u}) {
        _backend->stopEffect(stale);
        EXPECT_TRUE(_backend->isEffectPlaying(newer)) << "stopEffect(" << stale << ")";
    }
    EXPECT_FALSE(_backend->isEffectPlaying(old));
    _backend->stopEffect(newer);
    EXPECT_FALSE(_backend->isEffectPlaying(newer));
}

TEST_P(AudioBackendContract, UnloadingAnEffectStopsOnlyItsOwnInstances) {
    const engine::EffectParams looped{.loop = true};
    EXPECT_TRUE(_backend->preloadEffect(GetParam().effectA));
    const unsigned a = _backend->playEffect(GetParam().effectA, looped);
    const unsigned b = _backend->playEffect(GetParam().effectB, looped);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    // Done while a is still looping, so the backend has to end that sound before its data goes,
    // and leave b alone.
    _backend->unloadEffect(GetParam().effectA);
    EXPECT_FALSE(_backend->isEffectPlaying(a));
    EXPECT_TRUE(_backend->isEffectPlaying(b));
    _backend->unloadEffect(GetParam().effectA);  // twice: nothing left to free

    // Unloaded data is decoded again on demand.
    const unsigned again = _backend->playEffect(GetParam().effectA, looped);
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(_backend->isEffectPlaying(again));
}

TEST_P(AudioBackendContract, ControlsWithNothingLoadedAreHarmless) {
    _backend->stopMusic(true);
    _backend->pauseMusic();
    _backend->resumeMusic();
    _backend->pauseAllEffects();
    _backend->resumeAllEffects();
    _backend->stopAllEffects();
    // No effect has been played on this new backend, so 1 is a nonzero id that belongs to nothing.
    _backend->stopEffect(1);
    _backend->unloadEffect(GetParam().effectA);
    EXPECT_FALSE(_backend->isMusicPlaying());
    EXPECT_FALSE(_backend->isEffectPlaying(1));
}
