/*
 * Tests the AudioPlayer singleton by giving it a NullAudioBackend, which records the calls it
 * receives, and comparing that record with what was asked of the player. A requested name goes
 * through the player's file resolver first; only a name that resolves is passed on, as a path,
 * while a miss ends in a log line. The player owns the backend and the fixture keeps a plain
 * pointer to read the record. Because the singleton outlives each test, SetUp installs a new
 * backend and resolver, and TearDown ends the player and removes the resolver.
 */
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/FileUtils.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using engine::AudioCall;
using engine::AudioPlayer;
using engine::LogLevel;
using engine::NullAudioBackend;

using qvtest::LogCapture;

namespace {

// Stands in for the resource search paths: only these names exist.
std::string resolveKnown(const std::string& name) {
    static const std::map<std::string, std::string> known = {
        {"BGM_Title.mp3", "sounds/BGM_Title.mp3"},
        {"BGM_InGame.mp3", "sounds/BGM_InGame.mp3"},
        {"SE_Button.mp3", "sounds/SE_Button.mp3"},
        {"SE_Coin.mp3", "sounds/SE_Coin.mp3"},
    };
    const auto found = known.find(name);
    // An empty result is how a resolver reports a missing file. The player answers it with a "not
    // found" warning and makes no backend call.
    return found == known.end() ? std::string() : found->second;
}

class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<NullAudioBackend>();
        // Taken before the move, which leaves owned empty. The pointer is borrowed: it is good
        // only while the player holds this backend.
        _backend = owned.get();
        _player->setBackend(std::move(owned));
        _player->setFileResolver(resolveKnown);
    }
    void TearDown() override {
        _player->end();
        // An empty function selects the player's default resolver, the one the DefaultResolver
        // tests rely on. Otherwise resolveKnown would stay in the singleton after this test.
        _player->setFileResolver({});
    }

    AudioPlayer* _player = AudioPlayer::getInstance();
    NullAudioBackend* _backend = nullptr;
};

TEST_F(AudioPlayerTest, EveryCallReachesTheBackendWithResolvedPathAndArguments) {
    struct Case {
        const char* what;
        std::function<void(AudioPlayer&)> call;
        AudioCall expected;
    };
    // The rows depend on their order, because they share one backend that numbers its effects from
    // 1. SE_Coin gets id 1, SE_Button gets 2, and the row that stops one effect names 2. Adding an
    // effect row above them would shift these ids.
    const std::vector<Case> cases = {
        {"preload music",
         [](AudioPlayer& p) { p.preloadBackgroundMusic("BGM_Title.mp3"); },
         {.name = "preloadMusic", .file = "sounds/BGM_Title.mp3"}},
        {"play music looped",
         [](AudioPlayer& p) { p.playBackgroundMusic("BGM_Title.mp3", true); },
         {.name = "playMusic", .file = "sounds/BGM_Title.mp3", .loop = true}},
        {"play music once",
         [](AudioPlayer& p) { p.playBackgroundMusic("BGM_InGame.mp3"); },
         {.name = "playMusic", .file = "sounds/BGM_InGame.mp3", .loop = false}},
        {"pause music", [](AudioPlayer& p) { p.pauseBackgroundMusic(); }, {.name = "pauseMusic"}},
        {"resume music",
         [](AudioPlayer& p) { p.resumeBackgroundMusic(); },
         {.name = "resumeMusic"}},
        {"stop music keeping data",
         [](AudioPlayer& p) { p.stopBackgroundMusic(); },
         {.name = "stopMusic", .releaseData = false}},
        {"stop music releasing data",
         [](AudioPlayer& p) { p.stopBackgroundMusic(true); },
         {.name = "stopMusic", .releaseData = true}},
        {"play effect with every argument",
         [](AudioPlayer& p) { p.playEffect("SE_Coin.mp3", true, 1.5f, -0.25f, 0.5f); },
         {.name = "playEffect",
          .file = "sounds/SE_Coin.mp3",
          .loop = true,
          .pitch = 1.5f,
          .pan = -0.25f,
          .gain = 0.5f,
          .id = 1}},
        {"play effect with defaults",
         [](AudioPlayer& p) { p.playEffect("SE_Button.mp3"); },
         {.name = "playEffect", .file = "sounds/SE_Button.mp3", .id = 2}},
        {"stop one effect",
         [](AudioPlayer& p) { p.stopEffect(2); },
         {.name = "stopEffect", .id = 2}},
        {"pause effects", [](AudioPlayer& p) { p.pauseAllEffects(); }, {.name = "pauseAllEffects"}},
        {"resume effects",
         [](AudioPlayer& p) { p.resumeAllEffects(); },
         {.name = "resumeAllEffects"}},
        {"stop effects", [](AudioPlayer& p) { p.stopAllEffects(); }, {.name = "stopAllEffects"}},
        {"preload effect",
         [](AudioPlayer& p) { p.preloadEffect("SE_Button.mp3"); },
         {.name = "preloadEffect", .file = "sounds/SE_Button.mp3"}},
        {"unload effect",
         [](AudioPlayer& p) { p.unloadEffect("SE_Button.mp3"); },
         {.name = "unloadEffect", .file = "sounds/SE_Button.mp3"}},
    };
    std::vector<AudioCall> expected;
    for (const Case& c : cases) {
        c.call(*_player);
        expected.push_back(c.expected);
        // Row n must leave exactly n recorded calls, so a call dropped or sent twice ends the test
        // at the row that caused it. This also guarantees that back() below has an element to
        // return.
        ASSERT_EQ(_backend->calls().size(), expected.size()) << c.what;
        EXPECT_EQ(_backend->calls().back(), c.expected) << c.what;
    }
    EXPECT_EQ(_backend->calls(), expected) << "calls arrive once each, in order";
}

TEST_F(AudioPlayerTest, EffectArgumentsAreClampedAndNaNNeverReachesTheBackend) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    // Pitch is treated differently from the other two. A pitch that is not usable becomes 1, not
    // the nearest limit, while pan is held to -1..1 and gain to 0..1. In the fourth row pitch 0
    // gives 1, pan -3 gives -1 and gain 2 gives 1; infinities follow the same pattern in the last
    // row.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},    // what the game always passes
        {0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f},    // range limits pass unchanged
        {nan, nan, nan, 1.0f, 0.0f, 1.0f},       // NaN falls back to the defaults
        {0.0f, -3.0f, 2.0f, 1.0f, -1.0f, 1.0f},  // out of range
        {-1.0f, 3.0f, -0.5f, 1.0f, 1.0f, 0.0f}, {inf, -inf, inf, 1.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Empties the record so that the single call expected below, read with front(), belongs to
        // this row.
        _backend->clearCalls();
        ASSERT_NE(_player->playEffect("SE_Coin.mp3", false, c.pitch, c.pan, c.gain), 0u);
        ASSERT_EQ(_backend->calls().size(), 1u);
        const AudioCall& call = _backend->calls().front();
        // Exact comparison is intended: the wanted values are passed through or set, not computed.
        // It also catches a NaN that slipped past, since NaN equals nothing.
        EXPECT_EQ(call.pitch, c.wantPitch) << "pitch " << c.pitch;
        EXPECT_EQ(call.pan, c.wantPan) << "pan " << c.pan;
        EXPECT_EQ(call.gain, c.wantGain) << "gain " << c.gain;
    }
}

TEST_F(AudioPlayerTest, MissingFileIsOneLogLineAndANoOp) {
    struct Case {
        const char* what;
        std::function<void(AudioPlayer&, const std::string&)> call;
    };
    const std::vector<Case> cases = {
        {"playEffect",
         [](AudioPlayer& p, const std::string& f) { EXPECT_EQ(p.playEffect(f), 0u); }},
        {"preloadEffect", [](AudioPlayer& p, const std::string& f) { p.preloadEffect(f); }},
        {"playBackgroundMusic",
         [](AudioPlayer& p, const std::string& f) { p.playBackgroundMusic(f, true); }},
        {"preloadBackgroundMusic",
         [](AudioPlayer& p, const std::string& f) { p.preloadBackgroundMusic(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _player->setFileResolver(resolveKnown);  // forget earlier reports
        _backend->clearCalls();
        // Made anew for each entry point, so the counts of 1 and then 2 below cover this case
        // alone.
        LogCapture log;
        c.call(*_player, "SE_Foo.mp3");
        c.call(*_player, "SE_Foo.mp3");  // asked again (every coin): no second line
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(log.lines()[0].tag, "audio");
        EXPECT_EQ(log.lines()[0].message, "SE_Foo.mp3: not found");
        c.call(*_player, "SE_Bar.mp3");  // a different name is reported on its own
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[1].message, "SE_Bar.mp3: not found");
        EXPECT_TRUE(_backend->calls().empty()) << "nothing reaches the backend";
    }
}

TEST_F(AudioPlayerTest, MissingMusicLeavesTheCurrentTrackPlaying) {
    _player->playBackgroundMusic("BGM_Title.mp3", true);
    LogCapture log;
    // The name has to be resolved before the old track is given up. A player that stopped the
    // music first and then found the file missing would leave silence here.
    _player->playBackgroundMusic("BGM_Nowhere.mp3", true);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(_player->isBackgroundMusicPlaying());
    EXPECT_EQ(_backend->currentMusic(), "sounds/BGM_Title.mp3");
}

TEST_F(AudioPlayerTest, QuietCallsForNamesNobodyLoaded) {
    LogCapture log;
    _player->unloadEffect("SE_Foo.mp3");
    _player->unloadEffect("");
    // Zero is what playEffect returns when nothing started, so callers may hand it back without
    // checking. The player drops it itself, and the backend's record stays empty.
    _player->stopEffect(0);
    EXPECT_FALSE(_player->isEffectPlaying(0));
    EXPECT_EQ(_player->playEffect(""), 0u);
    EXPECT_TRUE(_backend->calls().empty());
    // Only the empty name asked to play is worth a line; unloading is always quiet.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "empty file name: nothing to play");
}

TEST_F(AudioPlayerTest, DefaultResolverTakesTheNameAsGivenWhenTheFileExists) {
    _player->setFileResolver({});
    LogCapture log;
    // A relative path, so the test has to run from the folder that contains tests/data. The
    // default resolver must hand it on unchanged.
    const std::string fixture = "tests/data/audio/tone_effect.mp3";
    EXPECT_NE(_player->playEffect(fixture), 0u);
    ASSERT_EQ(_backend->calls().size(), 1u);
    EXPECT_EQ(_backend->calls()[0].file, fixture);
    EXPECT_EQ(_player->playEffect("tests/data/audio/none.mp3"), 0u);
    EXPECT_EQ(_player->playEffect("tests/data/audio"), 0u) << "a folder is not a sound";
    // One line each for the missing file and the folder: they are different names, so the second
    // is not treated as a repeat.
    EXPECT_EQ(log.lines().size(), 2u);
}

// The game names its sounds bare ("SE_Coin.mp3") and relies on the search paths that
// start-up installs; the default resolver must find them there, quietly for misses.
TEST_F(AudioPlayerTest, DefaultResolverFindsBareNamesThroughTheSearchPaths) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot("tests/data");
    // The effect lies in audio, the second folder, so the search first misses in io. That miss
    // must stay silent, as the empty log further down requires.
    files->setSearchPaths({"io", "audio"});
    _player->setFileResolver({});
    LogCapture log;

    EXPECT_NE(_player->playEffect("tone_effect.mp3"), 0u);
    _player->playBackgroundMusic("tone_music.mp3", true);
    ASSERT_EQ(_backend->calls().size(), 2u);
    for (const AudioCall& call : _backend->calls()) {
        EXPECT_TRUE(std::filesystem::path(call.file).is_absolute()) << call.file;
        EXPECT_TRUE(std::filesystem::is_regular_file(call.file)) << call.file;
    }
    EXPECT_EQ(std::filesystem::path(_backend->calls()[0].file).filename(), "tone_effect.mp3");
    EXPECT_TRUE(log.lines().empty()) << "found files log nothing";

    EXPECT_EQ(_player->playEffect("SE_Nowhere.mp3"), 0u);
    ASSERT_EQ(log.lines().size(), 1u) << "a miss is the player's one line, not also FileUtils'";
    EXPECT_EQ(log.lines()[0].message, "SE_Nowhere.mp3: not found");
    // FileUtils is shared by the whole process, so the root and search paths set here are dropped
    // before other tests use it.
    files->reset();
}

// The sequence the game runs when it goes to the background and comes back: music
// then effects are paused, and resuming continues the same sounds.
TEST_F(AudioPlayerTest, BackgroundTripContinuesTheSameSounds) {
    _player->playBackgroundMusic("BGM_InGame.mp3", true);
    // Looped because the null backend treats an effect that does not loop as finished at once,
    // which would leave nothing to pause or resume.
    const unsigned coin = _player->playEffect("SE_Coin.mp3", true);

    _player->pauseBackgroundMusic();
    _player->pauseAllEffects();
    EXPECT_FALSE(_player->isBackgroundMusicPlaying());
    EXPECT_FALSE(_player->isEffectPlaying(coin));

    // Drops the play and pause calls, so the comparison at the end sees only what resuming sends.
    // A playMusic or playEffect in that list would mean a sound was started again.
    _backend->clearCalls();
    _player->resumeAllEffects();
    _player->resumeBackgroundMusic();
    EXPECT_TRUE(_player->isBackgroundMusicPlaying());
    EXPECT_TRUE(_player->isEffectPlaying(coin));
    const std::vector<AudioCall> expected = {{.name = "resumeAllEffects"}, {.name = "resumeMusic"}};
    EXPECT_EQ(_backend->calls(), expected) << "resuming never restarts a track";
}

TEST_F(AudioPlayerTest, WithoutABackendEverythingIsSilentButStateStillHolds) {
    _player->setBackend(nullptr);
    // The player owned the old backend and has now replaced it, so the fixture's pointer no longer
    // refers to a live object.
    _backend = nullptr;
    // Passing null does not leave the player without a backend: it falls back to one that still
    // tracks state, so the calls below need no special case.
    ASSERT_NE(_player->getBackend(), nullptr);
    _player->playBackgroundMusic("BGM_Title.mp3", true);
    EXPECT_TRUE(_player->isBackgroundMusicPlaying());
    _player->pauseBackgroundMusic();
    EXPECT_FALSE(_player->isBackgroundMusicPlaying());
    const unsigned id = _player->playEffect("SE_Button.mp3");
    EXPECT_NE(id, 0u);
    _player->stopAllEffects();
    EXPECT_FALSE(_player->isEffectPlaying(id));
}

}  // namespace
