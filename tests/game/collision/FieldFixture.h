#pragma once
// A play scene on screen whose play field holds a course built by hand: the tests put the
// lines, enemies, coins and save points they need into the field's lists, at play-field
// coordinates of their choosing, and call the field's tests directly or run frames.

#include <vector>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PlayerObject.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/sprite/Sprite.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace qvtest {

class FieldFixture : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        GameScene::setExitScenes([this](GameMode, int64_t) { return resultScene.get(); },
                                 [this] { return titleScene.get(); });
        scene = GameScene::createWithGameMode(GameMode::Normal);
        ASSERT_NE(scene, nullptr);
        harness.runScene(scene);
        harness.advanceFrames(1);
        field = scene->getGameLayer();
        ASSERT_NE(field, nullptr);
        ball = field->getPlayer();
        ASSERT_NE(ball, nullptr);
        freshField();
    }
    void TearDown() override { GameScene::setExitScenes({}, {}); }

    /// The field as set up, with an empty course, the ball at rest and no sound played yet;
    /// lets a table of cases share one scene. (The loaded level's nodes stay, out of every
    /// list.)
    void freshField() const {
        field->clearCourse();
        field->setSegmentWindow(200.0f);
        field->setBufferContact({});
        field->setBallPath({});
        GameLayer::Stroke unused = field->getStroke();
        unused.active = false;
        unused.samples.clear();
        field->setStroke(unused);
        if (engine::Sprite* ring = field->getEffectCircle()) {
            ring->stopAllActions();
            ring->setScale(0);
            ring->setOpacity(0);
        }
        ball->setspeedP({});
        ball->setcollisionForce({});
        ball->setprevCollisionForce({});
        ball->setisForceChange(false);
        audioBackend->clearCalls();
    }

    float ballWidth() const { return ball->getBoundingBox().size.width; }

    LineObject* makeLine(const std::vector<engine::Vec2>& points, int course, bool buffer) const {
        LineObject* line = LineObject::create();
        EXPECT_NE(line, nullptr);
        if (!line) return nullptr;
        line->setisBufferLine(buffer);
        line->setlineCourse(course);
        line->setPolylinePoints(points);
        field->addChild(line);
        return line;
    }
    LineObject* addBufferLine(int course, const std::vector<engine::Vec2>& points,
                              bool checkVertex = false) const {
        LineObject* line = makeLine(points, 0, true);
        if (!line) return nullptr;
        line->setisCheckVertex(checkVertex);
        field->addBufferLine(course, line);
        return line;
    }
    /// The next course line (index 0 is the start line, then two walls per course).
    LineObject* addCourseLine(int course, const std::vector<engine::Vec2>& points) const {
        LineObject* line = makeLine(points, course, false);
        if (!line) return nullptr;
        field->addCourseLine(line, points);
        return line;
    }
    engine::Sprite* addCoin(int course, engine::Vec2 at) const {
        engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("main_coin.png");
        EXPECT_NE(coin, nullptr);
        if (!coin) return nullptr;
        coin->setPosition(at);
        field->addChild(coin);
        field->addCoin(course, coin);
        return coin;
    }
    /// A path enemy at `at` whose box starts there.
    EnemySprite* addEnemy(int course, engine::Vec2 at) const {
        EnemySprite* enemy = EnemySprite::create();
        EXPECT_NE(enemy, nullptr);
        if (!enemy) return nullptr;
        enemy->setListPoint({{0, 0}, {100, 0}});
        enemy->setPosition(at);
        field->addChild(enemy, 10, 10);
        enemy->buildEnemy();
        field->addEnemy(course, enemy);
        return enemy;
    }

    engine::RefPtr<engine::Scene> resultScene = engine::Scene::create();
    engine::RefPtr<engine::Scene> titleScene = engine::Scene::create();
    GameScene* scene = nullptr;
    GameLayer* field = nullptr;
    PlayerObject* ball = nullptr;
};

}  // namespace qvtest
