#pragma once
// A fresh installation on a headless director for start-up and loading-screen tests: a
// scratch settings file, a recording host, a silent recording audio backend that keeps the
// names it is given, and the game's resource root. Sheets and caches are dropped at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Node.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/GameFilesAndAudio.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

class AppFixture : public ::testing::Test {
protected:
    explicit AppFixture(engine::Size frame = {1136, 640})
        : _harness(frame), _installed(_host), _audioBackend(useGameFilesAndSilentAudio()) {}
    ~AppFixture() override {
        dropSilentAudio();
        engine::SpriteFrameCache::destroyInstance();
    }

    static engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }
    /// The sheets the play scene and the loading screen draw from.
    static bool loadPlaySheets() {
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        return frames->addSpriteFramesWithFile("main_gameimage.plist") &&
               frames->addSpriteFramesWithFile("help_gameimage.plist");
    }
    /// Backend calls named `name`, as their files, oldest first.
    std::vector<std::string> audioFiles(const std::string& name) const {
        return recordedFiles(*_audioBackend, name);
    }
    int audioCount(const std::string& name) const {
        return static_cast<int>(audioFiles(name).size());
    }
    /// The centre of `node` in world points.
    static engine::Vec2 centreOf(const engine::Node* node) { return qvtest::centreOf(node); }

    ScenarioHarness _harness;
    SettingsSandbox _settings;
    RecordingHost _host;
    RecordingHost::Installed _installed;
    engine::NullAudioBackend* _audioBackend;
};

}  // namespace qvtest
