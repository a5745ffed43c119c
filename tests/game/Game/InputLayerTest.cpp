/*
 * Drives the touch layer with simulated touches on a live play scene and checks what it passes on.
 * A recorder takes the delegate's place and turns each callback into a short string, so one
 * comparison covers which calls came, with what arguments and in what order. A run has to be
 * started by a first release before strokes are reported, which is why the stroke tests begin with
 * startRun(). Reading the recorder also empties it, so each expectation covers only the calls
 * since the previous read.
 */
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

// %g drops trailing zeros, so whole coordinates come out as "568,300" and the expected strings can
// be written by hand. It keeps six significant digits, so finer differences would not show.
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
    // Hands over the recorded calls and leaves an empty list behind, so a read also serves as a
    // reset.
    std::vector<std::string> take() { return std::exchange(_calls, {}); }

private:
    // The parentheses make " " + arg a std::string first; name + " " would try to add two
    // pointers.
    void add(const char* name, const std::string& arg) { _calls.push_back(name + (" " + arg)); }
    std::vector<std::string> _calls;
};

using Calls = std::vector<std::string>;

/// A play scene on screen with its touch layer talking to a recorder instead of the field.
class InputLayerTest : public qvtest::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        _scene = showPlayScene();
        ASSERT_NE(_scene, nullptr);
        _input = _scene->getInputLayer();
        ASSERT_NE(_input, nullptr);
        _input->setTouchDelegate(&_recorder);
    }
    // Gets past the starting tap and clears the recorder, so a test sees only its own strokes. A
    // failed ASSERT here returns from this helper only; the calling test goes on.
    void startRun() {
        _harness.tap({300, 300});
        ASSERT_TRUE(_scene->getIsGameStart());
        _recorder.take();
    }

    GameScene* _scene = nullptr;
    InputLayer* _input = nullptr;
    RecordingDelegate _recorder;
};

TEST_F(InputLayerTest, StartsIdleAndTheFirstReleaseStartsTheRunOnce) {
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchNone);
    EXPECT_FALSE(_input->getIsStarted());
    EXPECT_EQ(_input->getLastMovedPos(), Vec2{});
    EXPECT_EQ(_input->getGameScene(), _scene);
    EXPECT_FALSE(_input->isInGame());

    _harness.touchDown({100, 100});
    _harness.advanceFrames(1);
    _harness.touchMove({150, 120});
    _harness.advanceFrames(1);
    EXPECT_TRUE(_recorder.take().empty()) << "a press and a move before the start reach nobody";
    EXPECT_FALSE(_scene->getIsGameStart());

    _harness.touchUp({150, 120});
    _harness.advanceFrames(1);
    EXPECT_TRUE(_recorder.take().empty()) << "the starting release is not a stroke";
    EXPECT_TRUE(_input->getIsStarted());
    EXPECT_TRUE(_scene->getIsGameStart());
    EXPECT_TRUE(_input->isInGame());
    // The start sound stands in for a count of starts: a second start would raise it to 2.
    EXPECT_EQ(effectsPlayed("SE_Gamestart.mp3"), 1);

    // Were the scene to report the run as not started yet, a second release would start
    // nothing again.
    _scene->setIsGameStart(false);
    _harness.tap({200, 200});
    EXPECT_TRUE(_recorder.take().empty());
    EXPECT_EQ(effectsPlayed("SE_Gamestart.mp3"), 1);
}

TEST_F(InputLayerTest, ReportsTheHalfOfTheScreenAndItsChanges) {
    startRun();
    // The window is 1136 wide: x = 568 is the middle line and counts as left.
    _harness.touchDown({568, 300});
    _harness.advanceFrames(1);
    // The status is sent with every event, the change only when the value differs from the one
    // before: 1 is no touch, 2 left, 4 right.
    EXPECT_EQ(_recorder.take(), (Calls{"began 568,300", "status 2", "change 2"}));
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchLeft);

    _harness.touchMove({500, 310});
    _harness.advanceFrames(1);
    EXPECT_EQ(_recorder.take(), (Calls{"moved 500,310", "status 2", "delta 0,0"}))
        << "a move in the same half sends no change; the first move has no movement";

    _harness.touchMove({569, 300});
    _harness.advanceFrames(1);
    // One point past the middle line switches halves. The delta is taken from the previous move:
    // 569 - 500 = 69 and 300 - 310 = -10.
    EXPECT_EQ(_recorder.take(), (Calls{"moved 569,300", "status 4", "change 4", "delta 69,-10"}));

    _harness.touchUp({600, 280});
    _harness.advanceFrames(1);
    EXPECT_EQ(_recorder.take(), (Calls{"ended 600,280", "status 1", "change 1"}));
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchNone);

    // The next touch's first move is measured from the last move of the previous touch.
    _harness.touchDown({700, 300});
    _harness.advanceFrames(1);
    _harness.touchMove({710, 305});
    _harness.advanceFrames(1);
    // Neither the release at 600,280 nor the new press at 700,300 updates the last moved position.
    // It is still 569,300, hence 710 - 569 = 141 and 305 - 300 = 5.
    EXPECT_EQ(_recorder.take(), (Calls{"began 700,300", "status 4", "change 4", "moved 710,305",
                                       "status 4", "delta 141,5"}));
}

TEST_F(InputLayerTest, WorksWithoutADelegate) {
    _input->setTouchDelegate(nullptr);
    _harness.tap({300, 300});
    EXPECT_TRUE(_scene->getIsGameStart());
    _harness.touchDown({900, 300});
    _harness.advanceFrames(1);
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchRight);
    _harness.touchMove({910, 300});
    _harness.advanceFrames(1);
    // Half and position are tracked in the layer itself, so they stay current with nobody
    // listening.
    EXPECT_EQ(_input->getLastMovedPos(), (Vec2{910, 300}));
    _harness.touchUp({910, 300});
    _harness.advanceFrames(1);
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchNone);
    EXPECT_TRUE(_recorder.take().empty());
}

TEST_F(InputLayerTest, DropsEverythingOnceTheRunIsOver) {
    startRun();
    // The layer has already started its run here, so this covers the end of a run rather than the
    // wait before one.
    _scene->setIsGameOver(true);
    _harness.drag({300, 300}, {400, 350});
    EXPECT_TRUE(_recorder.take().empty());
    EXPECT_EQ(_input->getTouchStatus(), InputLayer::TouchNone);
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
    _scene->addChild(holder, 50);
    EXPECT_EQ(loose->getGameScene(), _scene);
    // The scene's own input layer sits at the same depth, with the game layer in the holder's
    // place.
    EXPECT_EQ(_scene->getGameLayer()->getInputLayer()->getGameScene(), _scene);
    _scene->removeChild(holder);
    // The lookup follows the current parents: once the holder is detached, the earlier answer no
    // longer holds.
    EXPECT_EQ(loose->getGameScene(), nullptr);
}

}  // namespace
