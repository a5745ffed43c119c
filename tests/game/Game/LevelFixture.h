#pragma once
// A play field on the game's real screen geometry (a 1136 x 640 frame, design 568 x 320 with
// content scale 2, unless a test picks another), with a scratch settings file, a silent
// audio backend and the play scene's sprite sheets. Levels written by a test are served in
// place of "data/samplelc<n>.tmx" through an overlay on the disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameLayer.h"
#include "Utils/GameManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/GameFilesAndAudio.h"
#include "tests/game/support/OverlayFileSource.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

class LevelFixture : public ::testing::Test {
protected:
    /// Sample type under which a test's own level is served.
    static constexpr int kTestLevel = 7;

    LevelFixture() : _installed(_host) { useSilentAudio(); }
    ~LevelFixture() override {
        GameManager::getInstance()->setSampleType(1);
        engine::FileUtils::getInstance()->setFileSource(nullptr);
        dropSilentAudio();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }

    /// The game's geometry for a frame of `frame` pixels and a design height of `height`
    /// points, then the resources; sizes in points follow the content scale.
    void useScreen(engine::Size frame, float designHeight, float contentScale) {
        _harness.director().setFrameSize(frame.width, frame.height);
        _harness.director().setContentScaleFactor(contentScale);
        _harness.setDesignResolution(designHeight * frame.width / frame.height, designHeight);
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        useGameFiles();
        auto source = std::make_unique<OverlayFileSource>();
        _overlay = source.get();
        engine::FileUtils::getInstance()->setFileSource(std::move(source));
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        _sheetsLoaded = frames->addSpriteFramesWithFile("main_gameimage.plist") &&
                        frames->addSpriteFramesWithFile("help_gameimage.plist");
    }

    void SetUp() override {
        useScreen({1136, 640}, 320, 2);
        ASSERT_TRUE(_sheetsLoaded);
    }

    /// Serves `tmx` as the level the next field loads.
    void serveLevel(const std::string& tmx) {
        _overlay->files["Resources/data/samplelc7.tmx"] = tmx;
        GameManager::getInstance()->setSampleType(kTestLevel);
    }

    /// A new field on a running scene (its update is not started).
    GameLayer* makeField() {
        engine::Scene* scene = engine::Scene::create();
        GameLayer* field = GameLayer::create();
        if (!scene || !field) return nullptr;
        scene->addChild(field);
        _harness.runScene(scene);
        return field;
    }

    ScenarioHarness _harness{{1136, 640}};
    SettingsSandbox _settings;
    RecordingHost _host;
    RecordingHost::Installed _installed;
    OverlayFileSource* _overlay = nullptr;
    bool _sheetsLoaded = false;
};

/// A map of `heightTiles` rows of 32-pixel tiles around the given object groups.
inline std::string tmxMap(const std::string& groups, int heightTiles = 20,
                          const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
           "width=\"100\" height=\"" +
           std::to_string(heightTiles) + "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n" +
           extra + groups + "</map>\n";
}

}  // namespace qvtest
