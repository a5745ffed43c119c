// The bot's way through the screens that end a run: it declines the continue offer, and on
// a result screen (its node at tag 1 holding the replay button alone in the menu at tag 18)
// it presses replay. Its touches go through the director, as in the executable.

#include <gtest/gtest.h>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "platform/autoplay/AutoplayBot.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace {

class AutoplayBotTest : public qvtest::PlayFixture {
protected:
    /// Lets the bot play `frames` frames.
    void play(int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            for (const autoplay::BotTouch& t : bot.touchesFor(frame))
                autoplay::sendToDirector(t.verb, 0, t.pixel.x, t.pixel.y);
            harness.advanceFrames(1);
        }
    }

    autoplay::AutoplayBot bot{7};
    long long frame = 0;
};

TEST_F(AutoplayBotTest, StartsARunAndDeclinesTheContinueOffer) {
    GameScene::setExitScenes([](GameMode, int64_t) { return engine::Scene::create(); },
                             [] { return engine::Scene::create(); });
    // Held: the run's end replaces the scene.
    const engine::RefPtr<GameScene> scene(GameScene::createWithGameMode(GameMode::Normal));
    ASSERT_NE(scene, nullptr);
    harness.runScene(scene.get());
    play(60);
    GameLayer* field = scene->getGameLayer();
    ASSERT_TRUE(field->getInputLayer()->getIsStarted()) << "the start card is still up";
    EXPECT_TRUE(field->isPlaying()) << "the ball was not launched";

    field->showPopupContinue();
    play(120);
    EXPECT_TRUE(scene->getIsGameOver()) << "the run should end on the offer's no";
    EXPECT_EQ(host.countCalls("showVideoAdStir"), 0);
    GameScene::setExitScenes({}, {});
}

TEST_F(AutoplayBotTest, PressesReplayOnTheResultScreen) {
    int replays = 0;
    engine::Scene* result = engine::Scene::create();
    engine::Node* node = engine::Node::create();
    engine::MenuItem* replay = engine::MenuItem::create([&](engine::Ref*) { ++replays; });
    replay->setContentSize({80, 40});
    engine::Menu* menu = engine::Menu::create(replay);
    menu->setPosition({300, 120});
    node->addChild(menu, 18, 18);
    result->addChild(node, 1, 1);
    harness.runScene(result);
    play(60);
    EXPECT_GE(replays, 1);
}

}  // namespace
