// From launch through two runs and back to the title with nothing but taps and strokes on
// the screen: the whole flow between the screens on the real sheets, level and settings.
// The test reads the scene graph to know where to touch and when; it never calls the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "Game/ContinuePopup.h"
#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/Object/PlayerObject.h"
#include "Scenes/ClearLayer.h"
#include "Scenes/LoadingLayer.h"
#include "Scenes/TitleLayer.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "tests/game/app/AppFixture.h"

namespace {

using engine::Vec2;

class TwoRunsTest : public qvtest::AppFixture {
protected:
    /// What one run looked like from the outside.
    struct Run {
        int64_t score = 0;
        int ballsLost = 0;
        bool continueOffered = false;
    };

    engine::Scene* running() const { return harness.director().getRunningScene(); }
    /// The screen in front once any transition has ended, as type `S`.
    template <class S>
    S* settled(float maxSeconds = 3.0f) {
        for (int frame = 0; frame < static_cast<int>(maxSeconds * 60); ++frame) {
            if (auto* screen = dynamic_cast<S*>(running())) return screen;
            harness.advanceFrames(1);
        }
        return nullptr;
    }
    ClearLayer* settledResult() {
        engine::Scene* scene = settled<engine::Scene>();
        for (int frame = 0; frame < 120 && dynamic_cast<engine::TransitionScene*>(scene); ++frame) {
            harness.advanceFrames(1);
            scene = running();
        }
        return scene ? dynamic_cast<ClearLayer*>(scene->getChildByTag(ClearLayer::kResultNodeTag))
                     : nullptr;
    }
    /// The first item of the menu `menu`, or null.
    static engine::Node* firstItem(engine::Node* menu) {
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    }
    void tapCentre(const engine::Node* node) { harness.tap(centreOf(node)); }

    /// Plays the run in front until it has left the screen: the first tap takes the start
    /// card away, then a stroke under the waiting ball throws it up and to the right, until
    /// it is lost; a continue offer is declined.
    Run playRun() {
        Run run;
        GameScene* scene = dynamic_cast<GameScene*>(running());
        GameLayer* field = scene ? scene->getGameLayer() : nullptr;
        if (!field) {
            ADD_FAILURE() << "no play scene in front";
            return run;
        }
        const engine::Size visible = harness.director().getVisibleSize();
        harness.tap({visible.width / 2, visible.height / 2});
        int hearts = scene->getHeartsLeft();
        for (int frame = 0; frame < 60 * 120 && running() == scene; ++frame) {
            run.score = scene->getScore();
            if (scene->getHeartsLeft() < hearts) ++run.ballsLost;
            hearts = scene->getHeartsLeft();
            engine::Node* offer = scene->getChildByTag(GameScene::kContinuePopupTag);
            if (offer && offer->isVisible() && !run.continueOffered) {
                run.continueOffered = true;
                engine::Node* buttons = offer->getChildByTag(ContinuePopup::kButtonsTag);
                tapCentre(firstItem(buttons));  // no
            } else if (!field->getRun().playing && !scene->getIsGameOver()) {
                const PlayerObject* ball = field->getPlayer();
                const Vec2 at = ball->getParent()->convertToWorldSpace(ball->getPosition());
                harness.drag({at.x - 60, at.y - 30}, {at.x + 60, at.y - 60});
            }
            harness.advanceFrames(1);
        }
        EXPECT_NE(running(), scene) << "the run never ended";
        return run;
    }

    std::vector<int> screenCodes() const {
        std::vector<int> codes;
        for (const std::string& call : host.calls())
            if (call.rfind("onSceneEnter(", 0) == 0) codes.push_back(std::stoi(call.substr(13)));
        return codes;
    }

    AppDelegate app;
};

TEST_F(TwoRunsTest, FromLaunchThroughTwoRunsBackToTheTitle) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    harness.advanceSeconds(1.0f);

    // Title → loading screen → OK → the first run.
    auto* title = settled<TitleLayer>();
    ASSERT_NE(title, nullptr);
    tapCentre(firstItem(title->getChildByTag(TitleLayer::kTagMainMenu)));
    auto* loading = dynamic_cast<LoadingLayer*>(title->getChildByTag(TitleLayer::kTagOverlay));
    ASSERT_NE(loading, nullptr);
    harness.advanceSeconds(2.5f);
    tapCentre(loading->getOkButton());
    ASSERT_NE(settled<GameScene>(), nullptr);

    // No best score yet: the third lost ball ends the run without an offer.
    const Run first = playRun();
    EXPECT_EQ(first.ballsLost, 3);
    EXPECT_FALSE(first.continueOffered);
    EXPECT_GT(first.score, 0);
    ClearLayer* result = settledResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getScorePoint(), first.score);
    ASSERT_NE(result->getScoreLabel(), nullptr);
    EXPECT_EQ(result->getScoreLabel()->getString(), std::to_string(first.score));
    auto* best = dynamic_cast<engine::Label*>(result->getChildByTag(ClearLayer::kTagBestLabel));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getString(), "Best " + std::to_string(first.score));

    // Replay → the second run, which comes within reach of the first: the continue is
    // offered once and declined.
    tapCentre(firstItem(result->getChildByTag(ClearLayer::kTagReplayMenu)));
    ASSERT_NE(settled<GameScene>(), nullptr);
    const Run second = playRun();
    EXPECT_EQ(second.ballsLost, 3);
    EXPECT_TRUE(second.continueOffered);
    result = settledResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getScorePoint(), second.score);

    // Title button → the title, counted as a visit after a run.
    tapCentre(firstItem(result->getChildByTag(ClearLayer::kTagButtonRow)));
    ASSERT_NE(settled<TitleLayer>(), nullptr);
    harness.advanceFrames(2);

    EXPECT_EQ(screenCodes(), (std::vector<int>{1, 8, 0, 2, 0, 2, 1}));
    EXPECT_EQ(settings.storedInt(PrivateUserDefault::getKeyName("BestScore_Point_%d", 1), 0),
              std::max(first.score, second.score));
    EXPECT_EQ(settings.storedInt(PrivateUserDefault::getKeyName("BestScore_Point_%d", 2), 0),
              std::min(first.score, second.score));
    EXPECT_EQ(settings.storedInt(PrivateUserDefault::getKeyName("playCount"), 0), 2);
    EXPECT_FALSE(settings.storedBool(PrivateUserDefault::kIsEnding, true));
}

}  // namespace
