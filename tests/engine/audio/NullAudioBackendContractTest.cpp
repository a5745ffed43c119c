#include "tests/engine/audio/AudioBackendContract.h"

#include "engine/audio/NullAudioBackend.h"

INSTANTIATE_TEST_SUITE_P(Backends, AudioBackendContract,
                         testing::Values(BackendCase{
                             "Null", [] { return std::make_unique<engine::NullAudioBackend>(); },
                             "music_a.mp3", "music_b.mp3", "effect_a.mp3", "effect_b.mp3"}),
                         backendCaseName);

// Nothing is decoded, so an effect has no length to play out: one that does not loop is
// over at once (a long headless run must not remember every coin it heard), a looped one
// plays until stopped, and neither touches the other's state.
TEST(NullAudioBackend, AnEffectThatDoesNotLoopIsOverAtOnce) {
    engine::NullAudioBackend backend(false);
    const unsigned looped = backend.playEffect("loop.mp3", {.loop = true});
    const unsigned once = backend.playEffect("once.mp3", {});
    ASSERT_NE(once, 0u) << "it did play";
    EXPECT_NE(once, looped);
    EXPECT_FALSE(backend.isEffectPlaying(once));
    EXPECT_TRUE(backend.isEffectPlaying(looped));
    EXPECT_TRUE(backend.isLoaded("once.mp3"));

    backend.pauseAllEffects();
    backend.resumeAllEffects();
    EXPECT_FALSE(backend.isEffectPlaying(once)) << "resuming does not bring it back";
    EXPECT_TRUE(backend.isEffectPlaying(looped));
    backend.stopEffect(once);  // a finished id is stale: harmless
    EXPECT_TRUE(backend.isEffectPlaying(looped));
}
