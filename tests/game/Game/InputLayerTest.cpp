#include "Game/InputLayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/TouchDelegate.h"
#include "tests/game/Game/PlayFixture.h"

namespace {

using engine::Vec2;

std::string text(Vec2 v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%g,%g", v.x, v.y);
    return buffer;
}

/// Records every operation the touch layer sends, in order.
class RecordingDelegate : public TouchDelegate {
public:
    virtual ~RecordingDelegate() = default;
    void setTouchStatus(InputLayer::TouchStatus s) override { add("status", std::to_string(s)); }
    void changeTouchStatus(InputLayer::TouchStatus s) override { add("change", std::to_string(s)); }
    void changeTouchMoved(const Vec2& d) override { add("delta", text(d)); }
    void touchBegan(const Vec2& p) override { add("began", text(p)); }
    void touchMoved(const Vec2& p) override { add("moved", text(p)); }
    void touchEnded(const Vec2& p) override { add("ended", text(p)); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

private:
    void add(const char* name, const std::string& arg) { calls.push_back(name + (" " + arg)); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

/// A play scene on screen with its touch layer talking to a recorder instead of the field.
class InputLayerTest : public qvtest::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        scene = GameScene::createWithGameMode(GameMode::Normal);
        ASSERT_NE(scene, nullptr);
        harness.runScene(scene);
        harness.advanceFrames(1);
        input = scene->getInputLayer();
        ASSERT_NE(input, nullptr);
        input->setTouchDelegate(&recorder);
    }
    void startRun() {
        harness.tap({300, 300});
        ASSERT_TRUE(scene->getIsGameStart());
        recorder.take();
    }

    GameScene* scene = nullptr;
    InputLayer* input = nullptr;
    RecordingDelegate recorder;
};

TEST_F(InputLayerTest, StartsIdleAndTheFirstReleaseStartsTheRunOnce) {
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchNone);
    EXPECT_FALSE(input->getIsStarted());
    EXPECT_EQ(input->getLastMovedPos(), Vec2{});
    EXPECT_EQ(input->getGameScene(), scene);
    EXPECT_FALSE(input->isInGame());

    harness.touchDown({100, 100});
    harness.advanceFrames(1);
    harness.touchMove({150, 120});
    harness.advanceFrames(1);
    EXPECT_TRUE(recorder.take().empty()) << "a press and a move before the start reach nobody";
    EXPECT_FALSE(scene->getIsGameStart());

    harness.touchUp({150, 120});
    harness.advanceFrames(1);
    EXPECT_TRUE(recorder.take().empty()) << "the starting release is not a stroke";
    EXPECT_TRUE(input->getIsStarted());
    EXPECT_TRUE(scene->getIsGameStart());
    EXPECT_TRUE(input->isInGame());
    EXPECT_EQ(effectsPlayed("SE_Gamestart.mp3"), 1);

    // Were the scene to report the run as not started yet, a second release would start
    // nothing again.
    scene->setIsGameStart(false);
    harness.tap({200, 200});
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(effectsPlayed("SE_Gamestart.mp3"), 1);
}

TEST_F(InputLayerTest, ReportsTheHalfOfTheScreenAndItsChanges) {
    startRun();
    // The window is 1136 wide: x = 568 is the middle line and counts as left.
    harness.touchDown({568, 300});
    harness.advanceFrames(1);
    EXPECT_EQ(recorder.take(), (Calls{"began 568,300", "status 2", "change 2"}));
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchLeft);

    harness.touchMove({500, 310});
    harness.advanceFrames(1);
    EXPECT_EQ(recorder.take(), (Calls{"moved 500,310", "status 2", "delta 0,0"}))
        << "a move in the same half sends no change; the first move has no movement";

    harness.touchMove({569, 300});
    harness.advanceFrames(1);
    EXPECT_EQ(recorder.take(), (Calls{"moved 569,300", "status 4", "change 4", "delta 69,-10"}));

    harness.touchUp({600, 280});
    harness.advanceFrames(1);
    EXPECT_EQ(recorder.take(), (Calls{"ended 600,280", "status 1", "change 1"}));
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchNone);

    // The next touch's first move is measured from the last move of the previous touch.
    harness.touchDown({700, 300});
    harness.advanceFrames(1);
    harness.touchMove({710, 305});
    harness.advanceFrames(1);
    EXPECT_EQ(recorder.take(), (Calls{"began 700,300", "status 4", "change 4", "moved 710,305",
                                      "status 4", "delta 141,5"}));
}

TEST_F(InputLayerTest, WorksWithoutADelegate) {
    input->setTouchDelegate(nullptr);
    harness.tap({300, 300});
    EXPECT_TRUE(scene->getIsGameStart());
    harness.touchDown({900, 300});
    harness.advanceFrames(1);
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchRight);
    harness.touchMove({910, 300});
    harness.advanceFrames(1);
    EXPECT_EQ(input->getLastMovedPos(), (Vec2{910, 300}));
    harness.touchUp({910, 300});
    harness.advanceFrames(1);
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchNone);
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(InputLayerTest, DropsEverythingOnceTheRunIsOver) {
    startRun();
    scene->setIsGameOver(true);
    harness.drag({300, 300}, {400, 350});
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchNone);
    EXPECT_EQ(effectsPlayed("SE_Gamestart.mp3"), 1) << "the run is not started again";
}

TEST_F(InputLayerTest, AStandaloneLayerHasNoPlaySceneAndNeverStarts) {
    InputLayer* loose = InputLayer::create();
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->isTouchEnabled());
    EXPECT_EQ(loose->getGameScene(), nullptr);
    EXPECT_FALSE(loose->isInGame());
    // Two levels up must be the play scene, not just any node.
    engine::Node* holder = engine::Node::create();
    holder->addChild(loose);
    scene->addChild(holder, 50);
    EXPECT_EQ(loose->getGameScene(), scene);
    EXPECT_EQ(scene->getGameLayer()->getInputLayer()->getGameScene(), scene);
    scene->removeChild(holder);
    EXPECT_EQ(loose->getGameScene(), nullptr);
}

}  // namespace
