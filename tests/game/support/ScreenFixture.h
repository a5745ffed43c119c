#pragma once
// A fresh installation on a headless 1136 x 640 landscape frame laid out as the game lays it
// out (design 568 x 320 at content scale 2), the game's resource folders, a recording host
// and a silent audio backend that records. At the end the shown screen goes (unloading the
// sheets it holds) before the frame cache does.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Math.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

/// Lays a `width` x `height` pixel frame out as the game lays out a landscape frame: 568 x 320
/// design points at two pixels a point. Sheets loaded after this have the game's point sizes.
void useGameFrame(ScenarioHarness& harness, float width, float height);

class ScreenFixture : public ::testing::Test {
protected:
    ScreenFixture();
    ~ScreenFixture() override;

    /// A `width` x `height` pixel frame, laid out as the game lays out a landscape frame.
    void useFrame(float width, float height);
    engine::Size visible() const;
    /// Loads each sheet into the frame cache; false when one does not load.
    static bool loadSheets(std::initializer_list<const char*> plists);

    static engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }
    /// Files of the backend calls named `name`, oldest first.
    std::vector<std::string> audioFiles(const std::string& name) const;
    int audioCount(const std::string& name) const;
    /// Effect files played since the last call, clearing the record; each once, at pitch 1,
    /// pan 0 and gain 1, as every effect of the game plays.
    std::vector<std::string> takeEffects();

    ScenarioHarness _harness{{1136, 640}};
    SettingsSandbox _settings;
    RecordingHost _host;
    RecordingHost::Installed _installed{_host};
    engine::NullAudioBackend* _audioBackend = nullptr;
};

}  // namespace qvtest
