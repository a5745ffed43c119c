// Proof that sound really comes out: SDL's disk audio driver writes the mixed output to a
// file (raw 16-bit signed stereo at the backend's 44.1 kHz), and the test measures it.

#include "platform/desktop/services/SdlMixerAudioBackend.h"
#include "tests/platform/services/SdlTestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using desktop::SdlMixerAudioBackend;
using namespace std::chrono_literals;

namespace {

struct StereoLevel {
    double left = 0.0;  ///< root mean square, in 16-bit sample units
    double right = 0.0;
    size_t frames = 0;
};

StereoLevel measureRawStereo(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    StereoLevel level;
    level.frames = bytes.size() / 4;
    if (level.frames == 0) return level;
    double sumLeft = 0.0;
    double sumRight = 0.0;
    for (size_t frame = 0; frame < level.frames; ++frame) {
        const auto sample = [&](size_t index) {
            const auto lo = static_cast<uint8_t>(bytes[index]);
            const auto hi = static_cast<uint8_t>(bytes[index + 1]);
            return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
        };
        const double l = sample(frame * 4);
        const double r = sample(frame * 4 + 2);
        sumLeft += l * l;
        sumRight += r * r;
    }
    level.left = std::sqrt(sumLeft / static_cast<double>(level.frames));
    level.right = std::sqrt(sumRight / static_cast<double>(level.frames));
    return level;
}

class DiskPlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        if (!sdltest::hasAudioDriver("disk")) {
            GTEST_SKIP() << "SDL has no disk audio driver: cannot capture the mixed output";
        }
        _output = std::filesystem::temp_directory_path() /
                  ("qv_audio_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(_output, ignored);
    }

    /// Runs `play` on a fresh backend writing to the disk driver, lets the mixer run for
    /// `duration`, closes the device (flushing the file) and measures what was written.
    StereoLevel capture(const std::function<void(SdlMixerAudioBackend&)>& play,
                        std::chrono::milliseconds duration = 500ms) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", _output.c_str(), 1);
        {
            SdlMixerAudioBackend backend;
            backend.preloadEffect(sdltest::kEffect);  // opens the device
            EXPECT_TRUE(backend.isDeviceOpen());
            play(backend);
            std::this_thread::sleep_for(duration);
        }
        return measureRawStereo(_output);
    }

    std::filesystem::path _output;
};

// The fixture tone is a sine at half scale (peak ~16384), whose RMS is ~11585; the mixer
// may scale it, so the thresholds only separate "clearly sounding" from "silent".
constexpr double kSounding = 1000.0;
constexpr double kSilent = 50.0;

TEST_F(DiskPlaybackTest, NothingPlayedWritesSilence) {
    const StereoLevel level = capture([](SdlMixerAudioBackend&) {});
    ASSERT_GT(level.frames, 0u) << "the disk driver wrote nothing";
    EXPECT_LT(level.left, kSilent);
    EXPECT_LT(level.right, kSilent);
}

TEST_F(DiskPlaybackTest, EffectsAndMusicReallySound) {
    struct Case {
        const char* what;
        std::function<void(SdlMixerAudioBackend&)> play;
    };
    const std::vector<Case> cases = {
        {"mp3 effect",
         [](SdlMixerAudioBackend& b) { EXPECT_NE(b.playEffect(sdltest::kEffect, {}), 0u); }},
        {"wav effect",
         [](SdlMixerAudioBackend& b) { EXPECT_NE(b.playEffect(sdltest::kShortEffect, {}), 0u); }},
        {"mp3 music",
         [](SdlMixerAudioBackend& b) { EXPECT_TRUE(b.playMusic(sdltest::kMusic, true)); }},
    };
    for (const Case& c : cases) {
        const StereoLevel level = capture(c.play);
        EXPECT_GT(level.left, kSounding) << c.what;
        EXPECT_GT(level.right, kSounding) << c.what;
    }
}

TEST_F(DiskPlaybackTest, PanAndGainShapeTheOutput) {
    const auto effect = [](float pan, float gain) {
        return [=](SdlMixerAudioBackend& b) {
            EXPECT_NE(b.playEffect(sdltest::kEffect, {.loop = true, .pan = pan, .gain = gain}), 0u);
        };
    };
    const StereoLevel centre = capture(effect(0.0f, 1.0f));
    const StereoLevel left = capture(effect(-1.0f, 1.0f));
    const StereoLevel right = capture(effect(1.0f, 1.0f));
    const StereoLevel quiet = capture(effect(0.0f, 0.25f));
    const StereoLevel muted = capture(effect(0.0f, 0.0f));

    ASSERT_GT(centre.left, kSounding);
    EXPECT_NEAR(centre.left, centre.right, centre.left * 0.05) << "centre is balanced";
    EXPECT_GT(left.left, kSounding);
    EXPECT_LT(left.right, kSilent) << "hard left leaves the right side silent";
    EXPECT_GT(right.right, kSounding);
    EXPECT_LT(right.left, kSilent) << "hard right leaves the left side silent";
    EXPECT_NEAR(quiet.left / centre.left, 0.25, 0.05) << "gain scales the amplitude";
    EXPECT_LT(muted.left, kSilent);
}

TEST_F(DiskPlaybackTest, PausedEffectsAreSilentUntilResumed) {
    const StereoLevel paused = capture([](SdlMixerAudioBackend& b) {
        EXPECT_NE(b.playEffect(sdltest::kEffect, {.loop = true}), 0u);
        b.pauseAllEffects();
    });
    // Mixing may have started before the pause: allow a few buffers of sound at most.
    EXPECT_LT(paused.left, kSounding * 0.5);

    const StereoLevel resumed = capture([](SdlMixerAudioBackend& b) {
        EXPECT_NE(b.playEffect(sdltest::kEffect, {.loop = true}), 0u);
        b.pauseAllEffects();
        b.resumeAllEffects();
    });
    EXPECT_GT(resumed.left, kSounding);
}

}  // namespace
