// The bot's way through the screens that end a run: it declines the continue offer, and on
// the result screen it presses replay. Its touches go through the director, as in the
// executable.

#include <gtest/gtest.h>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Scenes/ClearLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Scene.h"
#include "platform/autoplay/AutoplayBot.h"
#include "tests/game/Game/PlayFixture.h"

namespace {

class AutoplayBotTest : public qvtest::PlayFixture {
protected:
    /// Lets the bot play `frames` frames.
    void play(int frames) {
        for (int i = 0; i < frames; ++i, ++_frame) {
            for (const autoplay::BotTouch& t : _bot.touchesFor(_frame))
                autoplay::sendToDirector(t.verb, 0, t.pixel.x, t.pixel.y);
            _harness.advanceFrames(1);
        }
    }

    autoplay::AutoplayBot _bot{7};
    long long _frame = 0;
};

TEST_F(AutoplayBotTest, StartsARunAndDeclinesTheContinueOffer) {
    GameScene::setExitScenes([](GameMode, int64_t) { return engine::Scene::create(); },
                             [] { return engine::Scene::create(); });
    // Held: the run's end replaces the scene.
    const engine::RefPtr<GameScene> scene(GameScene::createWithGameMode(GameMode::Normal));
    ASSERT_NE(scene, nullptr);
    _harness.runScene(scene.get());
    play(60);
    GameLayer* field = scene->getGameLayer();
    ASSERT_TRUE(field->getInputLayer()->getIsStarted()) << "the start card is still up";
    EXPECT_TRUE(field->isPlaying()) << "the ball was not launched";

    field->showPopupContinue();
    play(120);
    EXPECT_TRUE(scene->getIsGameOver()) << "the run should end on the offer's no";
    EXPECT_EQ(_host.countCalls("showVideoAdStir"), 0);
    GameScene::setExitScenes({}, {});
}

TEST_F(AutoplayBotTest, PressesReplayOnTheResultScreen) {
    _harness.runScene(ClearLayer::sceneWithResult(GameMode::Normal, 42));
    play(120);
    EXPECT_NE(dynamic_cast<GameScene*>(_harness.scene()), nullptr) << "no new run after replay";
}

}  // namespace
