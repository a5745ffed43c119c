// The bot's reading of the ball's rules against the play field itself: on the shipped
// level, every stroke the planner draws (through the real touch path) must send the ball
// along the path the planner predicted. A change to the ball's motion or to the stroke
// bounce that the bot does not know about shows here first.

#include <gtest/gtest.h>

#include <algorithm>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Game/Object/PlayerObject.h"
#include "platform/autoplay/FieldModel.h"
#include "platform/autoplay/StrokePlanner.h"
#include "tests/game/Game/PlayFixture.h"

namespace {

class BotModelTest : public qvtest::PlayFixture {};

TEST_F(BotModelTest, TheBallFliesThePathsThePlannerForesaw) {
    GameScene* scene = GameScene::createWithGameMode(GameMode::Normal);
    ASSERT_NE(scene, nullptr);
    _harness.runScene(scene);
    _harness.advanceFrames(2);
    _harness.tap({300, 200});  // the start card goes
    GameLayer* field = scene->getGameLayer();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->getInputLayer()->getIsStarted());
    const PlayerObject* ball = field->getPlayer();

    autoplay::StrokePlanner planner(3);
    int strokes = 0, compared = 0;
    float worst = 0.0f;
    for (int frame = 0; frame < 900 && ball->getIsAlive();) {
        const autoplay::FieldModel model(*field);
        const autoplay::Plan plan =
            field->isPlaying() ? planner.inFlight(model) : planner.launch(model);
        if (plan.stroke) {
            ++strokes;
            _harness.touchDown(field->convertToWorldSpace(plan.stroke->start));
            _harness.touchMove(field->convertToWorldSpace(plan.stroke->end));
            _harness.touchUp(field->convertToWorldSpace(plan.stroke->end));
        }
        const int ahead =
            std::max(1, std::min<int>(plan.lookAgainAfter, static_cast<int>(plan.path.size())));
        for (int k = 0; k < ahead; ++k, ++frame) {
            _harness.advanceFrames(1);
            if (k >= static_cast<int>(plan.path.size())) continue;
            worst =
                std::max(worst, ball->getPosition().distance(plan.path[static_cast<size_t>(k)]));
            ++compared;
        }
    }
    EXPECT_TRUE(ball->getIsAlive());
    EXPECT_GE(strokes, 10);
    EXPECT_GE(compared, 700);
    // The touches pass through frame pixels, so the stroke the field gets is not quite the
    // planned one; the flight must still agree to a hundredth of a point.
    EXPECT_LT(worst, 0.01f);
    EXPECT_GT(ball->getPositionX(), 600.0f) << "the planner should have gone forward";
}

}  // namespace
