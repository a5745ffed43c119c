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
#include "tests/game/Game/PlayFixture.h"

namespace qvtest {

class FieldFixture : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        GameScene::setExitScenes([this](GameMode, int64_t) { return _resultScene.get(); },
                                 [this] { return _titleScene.get(); });
        showNewField();
    }
    void TearDown() override { GameScene::setExitScenes({}, {}); }

    /// A new play scene on screen in place of the last, its field as `freshField` leaves it.
    void showNewField() {
        _scene = showPlayScene();
        ASSERT_NE(_scene, nullptr);
        _field = _scene->getGameLayer();
        ASSERT_NE(_field, nullptr);
        _ball = _field->getPlayer();
        ASSERT_NE(_ball, nullptr);
        freshField();
    }

    /// The field as set up, with an empty course, the ball at rest and no sound played yet;
    /// lets a table of cases share one scene. (The loaded level's nodes stay, out of every
    /// list.)
    void freshField() const {
        _field->clearCourse();
        _field->setSegmentWindow(200.0f);
        _field->setBufferContact({});
        _field->setBallPath({});
        GameLayer::Stroke unused = _field->getStroke();
        unused.active = false;
        unused.samples.clear();
        _field->setStroke(unused);
        if (engine::Sprite* ring = _field->getEffectCircle()) {
            ring->stopAllActions();
            ring->setScale(0);
            ring->setOpacity(0);
        }
        _ball->setspeedP({});
        _ball->setcollisionForce({});
        _ball->setprevCollisionForce({});
        _ball->setisForceChange(false);
        _audioBackend->clearCalls();
    }

    float ballWidth() const { return _ball->getBoundingBox().size.width; }
    /// A straight wall at height `y` with a vertex every 100 points, as a level's walls.
    static std::vector<engine::Vec2> wallPoints(float fromX, float toX, float y) {
        std::vector<engine::Vec2> points;
        for (float x = fromX; x <= toX; x += 100) points.push_back({x, y});
        return points;
    }

    LineObject* makeLine(const std::vector<engine::Vec2>& points, int course, bool buffer) const {
        LineObject* line = LineObject::create();
        EXPECT_NE(line, nullptr);
        if (!line) return nullptr;
        line->setisBufferLine(buffer);
        line->setlineCourse(course);
        line->setPolylinePoints(points);
        _field->addChild(line);
        return line;
    }
    LineObject* addBufferLine(int course, const std::vector<engine::Vec2>& points,
                              bool checkVertex = false) const {
        LineObject* line = makeLine(points, 0, true);
        if (!line) return nullptr;
        line->setisCheckVertex(checkVertex);
        _field->addBufferLine(course, line);
        return line;
    }
    /// The next course line (index 0 is the start line, then two walls per course).
    LineObject* addCourseLine(int course, const std::vector<engine::Vec2>& points) const {
        LineObject* line = makeLine(points, course, false);
        if (!line) return nullptr;
        _field->addCourseLine(line, points);
        return line;
    }
    engine::Sprite* addCoin(int course, engine::Vec2 at) const {
        engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("main_coin.png");
        EXPECT_NE(coin, nullptr);
        if (!coin) return nullptr;
        coin->setPosition(at);
        _field->addChild(coin);
        _field->addCoin(course, coin);
        return coin;
    }
    /// A path enemy at `at` whose box starts there.
    EnemySprite* addEnemy(int course, engine::Vec2 at) const {
        EnemySprite* enemy = EnemySprite::create();
        EXPECT_NE(enemy, nullptr);
        if (!enemy) return nullptr;
        enemy->setListPoint({{0, 0}, {100, 0}});
        enemy->setPosition(at);
        _field->addChild(enemy, 10, 10);
        enemy->buildEnemy();
        _field->addEnemy(course, enemy);
        return enemy;
    }

    engine::RefPtr<engine::Scene> _resultScene = engine::Scene::create();
    engine::RefPtr<engine::Scene> _titleScene = engine::Scene::create();
    GameScene* _scene = nullptr;
    GameLayer* _field = nullptr;
    PlayerObject* _ball = nullptr;
};

}  // namespace qvtest
