#pragma once
// A fresh installation for play tests on a headless 1136 x 640 director: a scratch settings
// file, a recording host, a silent recording audio backend, the game's resource folders and
// the sprite sheets of the play scene (dropped again at the end).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/GameScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/GameFilesAndAudio.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

class PlayFixture : public ::testing::Test {
protected:
    PlayFixture() : _installed(_host), _audioBackend(useGameFilesAndSilentAudio()) {
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        _sheetsLoaded = frames->addSpriteFramesWithFile("main_gameimage.plist") &&
                        frames->addSpriteFramesWithFile("help_gameimage.plist");
    }
    ~PlayFixture() override {
        dropSilentAudio();
        engine::SpriteFrameCache::destroyInstance();
    }
    void SetUp() override { ASSERT_TRUE(_sheetsLoaded); }

    static engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }
    /// A new play scene in `mode` on screen (one frame run), its start card up; null when it
    /// cannot be built.
    GameScene* showPlayScene(GameMode mode = GameMode::Normal) {
        GameScene* scene = GameScene::createWithGameMode(mode);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        _harness.runScene(scene);
        _harness.advanceFrames(1);
        return scene;
    }
    /// How many effects named `file` were started.
    int effectsPlayed(const std::string& file) const {
        const std::vector<std::string> played = recordedFiles(*_audioBackend, "playEffect");
        return static_cast<int>(std::count(played.begin(), played.end(), file));
    }

    ScenarioHarness _harness{{1136, 640}};
    SettingsSandbox _settings;
    RecordingHost _host;
    RecordingHost::Installed _installed;
    engine::NullAudioBackend* _audioBackend;
    bool _sheetsLoaded = false;
};

}  // namespace qvtest
