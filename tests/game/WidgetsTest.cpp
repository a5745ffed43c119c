/*
 * Exercises the modal layer and the sprite-frame button through a scenario harness, checking where
 * touches land and which scale, colour and image a button shows. The fixture registers the button
 * frames before it runs an empty scene, so each test can create buttons by frame name. Some tests
 * send touches at screen positions and let a menu pass them on, while others call selected,
 * unselected and activate directly to watch the item's own state. Colour is checked straight after
 * a call, but scaling runs as an action, so frames must be advanced before the pressed scale can
 * be read.
 */
#include <gtest/gtest.h>

#include <new>

#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/ModalLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "tests/game/support/TestFrames.h"
#include "tests/game/support/TouchProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kGrey{166, 166, 166};

using qvtest::TouchProbe;

class WidgetsTest : public ::testing::Test {
protected:
    WidgetsTest() : harness({960, 640}) {
        qvtest::addTestFrames({"button.png", "button_off.png"}, 100, 40);
        harness.runScene(engine::Scene::create());
    }
    // The frame cache is shared, so it is dropped here to keep one test's frames out of the next.
    // This body runs before the harness member is destroyed.
    ~WidgetsTest() override { engine::SpriteFrameCache::destroyInstance(); }

    qvtest::ScenarioHarness harness;
};

TEST_F(WidgetsTest, ModalLayerBlocksWhatIsBehindUntilItLeaves) {
    auto* behind = TouchProbe::create();
    harness.scene()->addChild(behind, 0);
    auto* sibling = TouchProbe::create();
    harness.scene()->addChild(sibling, 1);

    ModalLayer* modal = ModalLayer::create();
    int closeTaps = 0;
    // The callback holds closeTaps and modal by reference, so both must outlive the last tap that
    // can reach the button.
    auto* close = MenuItemSpriteFrame::create("button.png", "button.png", [&](engine::Ref* sender) {
        ++closeTaps;
        modal->menuCloseCallBack(sender);
    });
    auto* menu = engine::Menu::create(close);
    // The middle of the 960 by 640 screen, well away from the corner taps below, which therefore
    // test the layer and not its button.
    menu->setPosition({480, 320});
    modal->addChild(menu);
    harness.scene()->addChild(modal, 2);
    // The modal layer stays alive past its removal so the test can check it.
    modal->retain();

    harness.tap({100, 100});
    harness.tap({900, 600});
    EXPECT_EQ(behind->touches, 0);
    EXPECT_EQ(sibling->touches, 0) << "a lower sibling is behind the modal layer too";

    harness.tap({480, 320});  // the layer's own button still works
    EXPECT_EQ(closeTaps, 1);
    EXPECT_EQ(modal->getParent(), nullptr) << "closing removes the layer";

    // The same point as the first blocked tap. A count of exactly 1 also shows that the earlier
    // taps were dropped and not delivered late.
    harness.tap({100, 100});
    EXPECT_EQ(sibling->touches, 1) << "touches reach the scene again";
    // Balances the retain above; modal must not be used after this.
    modal->release();
}

TEST_F(WidgetsTest, ButtonsDarkenTheirSelectedImageAndKeepDefaultsWhilePressed) {
    qvtest::LogCapture log;
    auto* item = MenuItemSpriteFrame::create("button.png", "button.png", "button_off.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getSelectedImage()->getColor(), kGrey);
    EXPECT_EQ(item->getNormalImage()->getColor(), kWhite);
    EXPECT_NE(item->getDisabledImage(), nullptr);
    EXPECT_FLOAT_EQ(item->getSelectedScaleRatio(), 1.0f);
    EXPECT_EQ(
        MenuItemSpriteFrame::create("button.png", "", engine::MenuCallback{})->getSelectedImage(),
        nullptr);
    // A missing frame is one line naming it, even when it stands for two states.
    for (const char* selected : {"button.png", "missing.png"}) {
        // Cleared on each pass so that the count of 1 covers this creation alone.
        log.clear();
        EXPECT_EQ(MenuItemSpriteFrame::create("missing.png", selected, engine::MenuCallback{}),
                  nullptr);
        EXPECT_EQ(log.problemCount(), 1u) << selected;
        EXPECT_TRUE(log.contains("missing.png"));
    }

    harness.scene()->addChild(item);
    item->selected();
    // Ten frames give a press animation time to show. With the ratio at 1 and no press colour set,
    // only the switch to the selected image marks the press.
    harness.advanceFrames(10);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    EXPECT_EQ(item->getColor(), kWhite);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
}

TEST_F(WidgetsTest, PressColourAppliesWhilePressedAndGoesOnReleaseOrActivation) {
    int taps = 0;
    auto* item =
        MenuItemSpriteFrame::create("button.png", "button.png", [&](engine::Ref*) { ++taps; });
    item->setSelectedColor(kGrey);
    harness.scene()->addChild(item);

    item->selected();
    EXPECT_EQ(item->getColor(), kGrey);
    item->unselected();
    EXPECT_EQ(item->getColor(), kWhite);

    // No unselected call comes between these two, so activate has to remove the press colour
    // itself as well as run the callback.
    item->selected();
    item->activate();
    EXPECT_EQ(item->getColor(), kWhite);
    EXPECT_EQ(taps, 1);

    item->setEnabled(false);
    item->selected();
    EXPECT_EQ(item->getColor(), kWhite) << "a disabled item does not react";
    // The count stays at 1 because activating a disabled item does not run its callback.
    item->activate();
    EXPECT_EQ(taps, 1);
}

// Through a real menu: the item's colour reaches the image on show, and a completed tap
// (released, then activated) leaves it exactly at rest.
TEST_F(WidgetsTest, TappedInAMenuTheWholeButtonGreysThenRestsAtOnce) {
    int taps = 0;
    auto* item =
        MenuItemSpriteFrame::create("button.png", "button.png", [&](engine::Ref*) { ++taps; });
    item->setSelectedColor(kGrey);
    // A ratio far from 1 makes any scaling left over after the release show up in the checks
    // below.
    item->setSelectedScaleRatio(1.5f);
    auto* menu = engine::Menu::create(item);
    menu->setPosition({480, 320});
    harness.scene()->addChild(menu);

    harness.touchDown({480, 320});
    harness.advanceFrames(1);
    EXPECT_EQ(item->getNormalImage()->getDisplayedColor(), kGrey);
    // Displayed colours multiply down the tree: 166 * 166 / 255 is 108.06, kept as 108. The white
    // normal image under the same grey item gives plain 166.
    const engine::Color3B darker{108, 108, 108};  // the grey image under the grey item
    EXPECT_EQ(item->getSelectedImage()->getDisplayedColor(), darker);

    harness.touchUp({480, 320});
    harness.advanceFrames(1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(item->getNormalImage()->getDisplayedColor(), kWhite);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    harness.advanceSeconds(0.3f);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f) << "no release animation left running";
}

TEST_F(WidgetsTest, QuickSecondPressKeepsTheRememberedScale) {
    auto* item = MenuItemSpriteFrame::create("button.png", "button.png", engine::MenuCallback{});
    item->setSelectedScaleRatio(1.2f);
    item->setScale(2.0f);
    harness.scene()->addChild(item);

    item->selected();
    // Long enough for the press animation to finish: rest scale 2.0 times ratio 1.2 is 2.4.
    harness.advanceSeconds(0.2f);
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.4f);

    item->unselected();  // slides off: scaling back to 2.0 over 0.1 s
    // Two frames are about a third of the 0.1 s release, so the scale is caught strictly between
    // 2.4 and 2.0.
    harness.advanceFrames(2);
    const float midway = item->getScaleX();
    EXPECT_GT(midway, 2.0f);
    EXPECT_LT(midway, 2.4f);
    ASSERT_NE(item->getActionByTag(MenuItemSpriteFrame::kPressActionTag), nullptr);

    item->selected();  // pressed again before the release animation ended
    // Taking the midway scale as the rest scale would make the button grow with each quick press:
    // from 2.3, for example, the next target would be 2.76.
    EXPECT_FLOAT_EQ(item->getRestScale().x, 2.0f) << "not the midway scale";
    harness.advanceSeconds(0.2f);
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.4f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 2.4f);

    item->activate();  // a completed tap snaps back at once
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.0f);
    EXPECT_EQ(item->getActionByTag(MenuItemSpriteFrame::kPressActionTag), nullptr);
}

}  // namespace
