#include "tests/engine/audio/AudioBackendContract.h"

#include "engine/audio/NullAudioBackend.h"

INSTANTIATE_TEST_SUITE_P(Backends, AudioBackendContract,
                         testing::Values(BackendCase{
                             "Null", [] { return std::make_unique<engine::NullAudioBackend>(); },
                             "music_a.mp3", "music_b.mp3", "effect_a.mp3", "effect_b.mp3"}),
                         backendCaseName);
