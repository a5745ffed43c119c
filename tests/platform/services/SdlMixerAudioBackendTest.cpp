// The SDL_mixer backend on SDL's dummy audio driver: the mixer runs in real time with no
// sound card, so these tests need none.

#include "platform/desktop/services/SdlMixerAudioBackend.h"
#include "tests/engine/audio/AudioBackendContract.h"
#include "tests/platform/services/SdlTestAudio.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using desktop::SdlMixerAudioBackend;
using engine::EffectParams;
using engine::LogLevel;
using namespace std::chrono_literals;

using qvtest::LogCapture;

namespace {

// The variable is set before the backend exists because the device opens on first use, not in the
// constructor, and the driver must already be chosen by then.
std::unique_ptr<engine::AudioBackend> dummyDeviceBackend() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return std::make_unique<SdlMixerAudioBackend>();
}

// A backend whose device failed to open; it must still honour the whole contract.
std::unique_ptr<engine::AudioBackend> noDeviceBackend() {
    // setenv changes the whole process, so the bad driver name may only stay in place while this
    // backend makes its one attempt to open a device.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    auto backend = std::make_unique<SdlMixerAudioBackend>();
    backend->preloadEffect(sdltest::kEffect);  // the first call tries the device
    // Back to the working driver, or backends created later in this run would fail to open as
    // well. The attempt above has already failed, and this backend keeps that result.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return backend;
}

// Runs each contract test twice, once per case. A case carries a factory rather than a backend, so
// the environment is set when a test asks for one. The sound paths are relative, so the tests must
// start in the repository root.
INSTANTIATE_TEST_SUITE_P(
    Backends, AudioBackendContract,
    testing::Values(BackendCase{"SdlMixerOnDummyDevice", dummyDeviceBackend, sdltest::kMusic,
                                sdltest::kEffect, sdltest::kEffect, sdltest::kShortEffect},
                    BackendCase{"SdlMixerWithoutDevice", noDeviceBackend, sdltest::kMusic,
                                sdltest::kEffect, sdltest::kEffect, sdltest::kShortEffect}),
    backendCaseName);

class SdlMixerBackendTest : public testing::Test {
protected:
    // A skip here keeps the test body from running. Setting the driver before each test also
    // undoes the bad name that NoDeviceIsOneWarningThenSilence leaves behind.
    void SetUp() override {
        if (!sdltest::hasAudioDriver("dummy")) GTEST_SKIP() << "SDL has no dummy audio driver";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(SdlMixerBackendTest, DeviceOpensOnFirstUseOnly) {
    SdlMixerAudioBackend backend;
    backend.pauseMusic();
    backend.stopAllEffects();
    EXPECT_FALSE(backend.isMusicPlaying());
    EXPECT_FALSE(backend.isDeviceOpen()) << "controls alone must not open the device";
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {}), 0u);
    EXPECT_TRUE(backend.isDeviceOpen());
}

TEST_F(SdlMixerBackendTest, NoDeviceIsOneWarningThenSilence) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // Capturing starts before the backend is built, so a warning from any stage counts towards the
    // single one allowed. The effect, the music and the preload each need the device, yet only one
    // line may result.
    LogCapture log;
    SdlMixerAudioBackend backend;
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {}), 0u) << "ids stay usable without sound";
    EXPECT_TRUE(backend.playMusic(sdltest::kMusic, true));
    EXPECT_TRUE(backend.isMusicPlaying());
    backend.preloadEffect(sdltest::kEffect);
    EXPECT_FALSE(backend.isDeviceOpen());
    const auto problems = log.atLeast(LogLevel::Warning);
    // ASSERT rather than EXPECT, since problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].tag, "audio");
    EXPECT_NE(problems[0].message.find("no audio device"), std::string::npos)
        << problems[0].message;
}

TEST_F(SdlMixerBackendTest, BrokenFilesFailWithOneLineEachAndLeaveMusicAlone) {
    SdlMixerAudioBackend backend;
    ASSERT_TRUE(backend.playMusic(sdltest::kMusic, true));
    // Started after the music, so lines from opening the device stay out of the count. The four
    // requests below share one broken file and must add up to one warning.
    LogCapture log;
    EXPECT_EQ(backend.playEffect(sdltest::kBroken, {}), 0u);
    EXPECT_EQ(backend.playEffect(sdltest::kBroken, {}), 0u);
    EXPECT_FALSE(backend.preloadEffect(sdltest::kBroken));
    EXPECT_FALSE(backend.playMusic(sdltest::kBroken, true));
    EXPECT_TRUE(backend.isMusicPlaying()) << "a broken track does not stop the current one";
    const auto problems = log.atLeast(LogLevel::Warning);
    ASSERT_EQ(problems.size(), 1u) << "one line per broken file, however often it is asked for";
    EXPECT_NE(problems[0].message.find("broken.mp3: cannot decode"), std::string::npos)
        << problems[0].message;
}

TEST_F(SdlMixerBackendTest, UnsupportedPitchIsReportedOnceAndStillPlays) {
    SdlMixerAudioBackend backend;
    LogCapture log;
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {.pitch = 1.0f}), 0u);
    // The device opens during the first play, inside the capture, so this also requires that a
    // successful opening logs nothing.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {.pitch = 2.0f}), 0u);
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {.pitch = 0.5f}), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
    EXPECT_NE(log.lines()[0].message.find("pitch"), std::string::npos);
}

// The case the generation count exists for: an effect ends by itself, a new one takes its
// channel, and the game then stops the old id it still holds.
TEST_F(SdlMixerBackendTest, IdOfAFinishedEffectDoesNotStopTheNextOnItsChannel) {
    SdlMixerAudioBackend backend;
    const unsigned finished = backend.playEffect(sdltest::kShortEffect, {});
    ASSERT_NE(finished, 0u);
    ASSERT_TRUE(sdltest::waitUntil([&] { return !backend.isEffectPlaying(finished); }, 3000ms))
        << "a 0.2 s effect should end on its own";

    // Looping keeps this effect from ending by itself before the last check.
    const unsigned next = backend.playEffect(sdltest::kEffect, {.loop = true});
    ASSERT_NE(next, 0u);
    // The low 8 bits of an id are its channel and the bits above tell successive users apart:
    // 0x105 and 0x205 would both be channel 5. Without a shared channel the final check would pass
    // without proving anything.
    ASSERT_EQ(next & 0xFFu, finished & 0xFFu) << "expected the freed channel to be reused";
    backend.stopEffect(finished);
    EXPECT_TRUE(backend.isEffectPlaying(next));
}

TEST_F(SdlMixerBackendTest, WhenEveryChannelIsBusyAnEffectIsDroppedQuietly) {
    SdlMixerAudioBackend backend;
    std::vector<unsigned> ids;
    // The effects loop so that early channels are still busy when the last one is filled.
    for (int i = 0; i < SdlMixerAudioBackend::kChannelCount; ++i) {
        ids.push_back(backend.playEffect(sdltest::kEffect, {.loop = true}));
        ASSERT_NE(ids.back(), 0u) << "channel " << i;
    }
    LogCapture log;
    EXPECT_EQ(backend.playEffect(sdltest::kEffect, {.loop = true}), 0u);
    EXPECT_TRUE(log.atLeast(LogLevel::Warning).empty()) << "a busy mixer is not a fault";
    // The refused effect must not have pushed out one that was already playing.
    for (unsigned id : ids) EXPECT_TRUE(backend.isEffectPlaying(id));
    // The channel has to be free as soon as stopEffect returns: the next play follows without a
    // wait.
    backend.stopEffect(ids[3]);
    EXPECT_NE(backend.playEffect(sdltest::kEffect, {}), 0u) << "a freed channel is usable again";
}

}  // namespace
