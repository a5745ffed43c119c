// Menus through the real director touch feed: which touches a menu claims, how the
// selection follows the finger, activation on release, and the layout helpers.

#include <functional>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "tests/engine/ui/MenuTestSupport.h"
#include "tests/support/ScenarioHarness.h"

using engine::Menu;
using engine::Vec2;
using menutest::Events;
using menutest::RecordingItem;

namespace {

// The menu sits at the window centre (480, 320); A and B are 80 x 40 items 100 points to
// either side of it.
constexpr Vec2 kOnA{380, 320};
constexpr Vec2 kOnB{580, 320};
// A covers x from 340 to 420 and B from 540 to 620, so this point is well clear of both.
constexpr Vec2 kGap{480, 320};

// The backdrop goes into the scene before any menu, so a touch that the menu leaves alone ends up
// in _backdropTouches. What the menu does to its items ends up in _events, and most tests compare
// the two. Both items write to the same list, so the order of events across A and B is checked
// too.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        _scene = engine::Scene::create();
        _harness.runScene(_scene);
        _backdrop = engine::Node::create();
        _scene->addChild(_backdrop);  // behind everything added later
        // The listener keeps a reference to the counter, so a test can set the member back to 0
        // and go on counting.
        menutest::countTouchesReaching(_backdrop, _backdropTouches);
    }
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }

    /// A menu with items A and B, added to `parent` (the scene by default).
    Menu* makeMenu(engine::Node* parent = nullptr) {
        // A second call points _a and _b at the new items. The earlier menu stays in its parent,
        // so a test that builds several must remove or empty the old one, or it may still catch
        // touches.
        _a = RecordingItem::create("A", _events);
        _b = RecordingItem::create("B", _events);
        // Positions are relative to the menu, so -100 puts A at 480 - 100 = 380 in the window.
        _a->setPosition(-100, 0);
        _b->setPosition(100, 0);
        Menu* menu = Menu::create(_a, _b);
        (parent ? parent : _scene)->addChild(menu);
        return menu;
    }
    // Sends one phase of a touch and runs a frame, so that down, move and up fall into separate
    // frames. A call through a member pointer cannot use default arguments, which is why the
    // second one is written out.
    void step(void (qvtest::ScenarioHarness::*phase)(Vec2, int), Vec2 at) {
        (_harness.*phase)(at, 1);
        _harness.advanceFrames(1);
    }

    qvtest::ScenarioHarness _harness;
    engine::Scene* _scene = nullptr;
    engine::Node* _backdrop = nullptr;
    int _backdropTouches = 0;
    Events _events;
    RecordingItem* _a = nullptr;
    RecordingItem* _b = nullptr;
};

TEST_F(MenuTest, TapOnAnItemActivatesItAndSwallowsTheTouch) {
    Menu* menu = makeMenu();
    // Nothing has placed the menu, so this is the position it takes by itself. The touch points
    // above depend on it.
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    _harness.tap(kOnA);
    // The item is released before it is activated, so its handler runs when it no longer counts as
    // pressed.
    EXPECT_EQ(_events, (Events{"A selected", "A unselected", "A activated"}));
    EXPECT_EQ(_backdropTouches, 0);

    // Between the items the menu claims nothing, so the touch goes on behind it.
    _events.clear();
    _harness.tap(kGap);
    EXPECT_TRUE(_events.empty());
    EXPECT_EQ(_backdropTouches, 1);
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndOnlyAReleaseOverTheSelectedItemActivates) {
    makeMenu();
    step(&qvtest::ScenarioHarness::touchDown, kOnA);
    step(&qvtest::ScenarioHarness::touchMove, kGap);
    step(&qvtest::ScenarioHarness::touchMove, kOnB);
    // The release activates B although the finger went down on A: what counts is the item selected
    // at the end.
    step(&qvtest::ScenarioHarness::touchUp, kOnB);
    EXPECT_EQ(_events,
              (Events{"A selected", "A unselected", "B selected", "B unselected", "B activated"}));

    // Sliding off and letting go over the gap activates nothing.
    _events.clear();
    step(&qvtest::ScenarioHarness::touchDown, kOnB);
    step(&qvtest::ScenarioHarness::touchMove, kGap);
    step(&qvtest::ScenarioHarness::touchUp, kGap);
    EXPECT_EQ(_events, (Events{"B selected", "B unselected"}));

    // A cancelled touch unselects without activating.
    _events.clear();
    step(&qvtest::ScenarioHarness::touchDown, kOnA);
    step(&qvtest::ScenarioHarness::touchCancel, kOnA);
    EXPECT_EQ(_events, (Events{"A selected", "A unselected"}));
    // The backdrop counts touches as they begin. All three began on an item, so none reached it,
    // even those that later moved over the gap.
    EXPECT_EQ(_backdropTouches, 0);
}

TEST_F(MenuTest, ClaimsOnlyOnEnabledVisibleItemsOfAnEnabledMenuWithVisibleAncestors) {
    // Each case changes one thing on a fresh menu; claims says whether a tap on A must then be
    // taken by the menu.
    struct Case {
        const char* what;
        std::function<void(engine::Node* container, Menu* menu, RecordingItem* item)> setUp;
        bool claims;
    };
    const Case cases[] = {
        {"as built", [](engine::Node*, Menu*, RecordingItem*) {}, true},
        {"item disabled",
         [](engine::Node*, Menu*, RecordingItem* item) { item->setEnabled(false); }, false},
        {"item hidden", [](engine::Node*, Menu*, RecordingItem* item) { item->setVisible(false); },
         false},
        {"menu disabled",
         [](engine::Node*, Menu* menu, RecordingItem*) { menu->setEnabled(false); }, false},
        {"menu hidden", [](engine::Node*, Menu* menu, RecordingItem*) { menu->setVisible(false); },
         false},
        {"ancestor hidden",
         [](engine::Node* container, Menu*, RecordingItem*) { container->setVisible(false); },
         false},
        // A fully transparent item still catches taps (an invisible touch blocker).
        {"menu transparent", [](engine::Node*, Menu* menu, RecordingItem*) { menu->setOpacity(0); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node* container = engine::Node::create();
        _scene->addChild(container);
        Menu* menu = makeMenu(container);
        c.setUp(container, menu, _a);
        // The lists are cleared after the set-up, so only the tap itself can add to them.
        _events.clear();
        _backdropTouches = 0;
        _harness.tap(kOnA);
        EXPECT_EQ(!_events.empty(), c.claims);
        // The touch goes to exactly one side: what the menu does not claim must reach the backdrop
        // once.
        EXPECT_EQ(_backdropTouches, c.claims ? 0 : 1);
        // Without this the menu of one case would still lie in the scene and could take the next
        // case's tap.
        container->removeFromParent();
    }
}

TEST_F(MenuTest, ItemsScaleAndMoveTheirHitArea) {
    Menu* menu = makeMenu();
    _a->setScale(2.0f);  // now 160 x 80 around (380, 320)
    // The scaled item covers x 300 to 460 and y 280 to 360. This point is inside that, but outside
    // the unscaled area of 340 to 420 by 300 to 340, so it hits only if the scale is taken into
    // account.
    _harness.tap({310, 350});
    EXPECT_EQ(_events, (Events{"A selected", "A unselected", "A activated"}));
    menu->setPosition(0, 0);  // A now centred on (-100, 0): off screen
    _events.clear();
    _harness.tap(kOnA);
    EXPECT_TRUE(_events.empty());
}

TEST_F(MenuTest, DisablingWhileTheFingerIsDownActivatesNothing) {
    Menu* menu = makeMenu();
    step(&qvtest::ScenarioHarness::touchDown, kOnA);
    menu->setEnabled(false);
    step(&qvtest::ScenarioHarness::touchUp, kOnA);
    // Exactly one "unselected" is expected, whether it comes with the disabling or with the
    // release, so A does not stay pressed.
    EXPECT_EQ(_events, (Events{"A selected", "A unselected"}));

    // A pressed item disabled by someone else is released but not activated.
    menu->setEnabled(true);
    _events.clear();
    step(&qvtest::ScenarioHarness::touchDown, kOnB);
    _b->setEnabled(false);
    step(&qvtest::ScenarioHarness::touchUp, kOnB);
    EXPECT_EQ(_events, (Events{"B selected", "B unselected"}));
}

TEST_F(MenuTest, AHandlerMayRemoveItsOwnMenuOrReplaceTheScene) {
    Menu* menu = makeMenu();
    // The handler takes the menu out of the scene while the menu is still busy with the touch that
    // called it, so the menu has to get through the rest of that touch. This callback replaces the
    // recording one.
    _a->setCallback([menu](engine::Ref*) { menu->removeFromParent(); });
    _b->setCallback([](engine::Ref*) {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
    });
    _harness.tap(kOnA);
    _harness.advanceFrames(2);
    EXPECT_EQ(_scene->getChildrenCount(), 1u);  // the backdrop

    // The title's house-ad close button empties its own menu from inside its handler.
    Menu* emptied = makeMenu();
    // This also removes the very item whose handler is running. The menu itself stays in the
    // scene, only without items.
    _a->setCallback([emptied](engine::Ref*) { emptied->removeAllChildrenWithCleanup(true); });
    _harness.tap(kOnA);
    EXPECT_EQ(emptied->getChildrenCount(), 0u);
    _backdropTouches = 0;
    _harness.tap(kOnA);  // an empty menu claims nothing
    EXPECT_EQ(_backdropTouches, 1);

    makeMenu();
    _b->setCallback([](engine::Ref*) {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
    });
    _harness.tap(kOnB);
    // The frames give the director time to carry out the scene change asked for in the handler.
    _harness.advanceFrames(2);
    // Only the addresses are compared; the old scene must not be used through _scene after it was
    // replaced.
    EXPECT_NE(_harness.scene(), _scene);
}

TEST_F(MenuTest, AMenuRemovedWithCleanupWorksWhenAddedBack) {
    Menu* menu = makeMenu();
    // The scene's hold on the menu ends with the removal, so this reference keeps it alive until
    // it is added back. The release below balances it.
    menu->retain();
    menu->removeFromParentAndCleanup(true);
    _scene->addChild(menu);
    menu->release();
    // The tap works only if the menu listens for touches again after a removal with cleanup.
    _harness.tap(kOnB);
    EXPECT_EQ(_events, (Events{"B selected", "B unselected", "B activated"}));
}

TEST_F(MenuTest, MenuLeavingTheSceneMidTouchUnselects) {
    Menu* menu = makeMenu();
    step(&qvtest::ScenarioHarness::touchDown, kOnA);
    menu->retain();
    menu->removeFromParent();
    // No frame has run since the removal, so leaving the scene itself must have released the item.
    EXPECT_EQ(_events, (Events{"A selected", "A unselected"}));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    step(&qvtest::ScenarioHarness::touchUp, kOnA);
    // The late release finds no selected item and adds nothing to the two events.
    EXPECT_EQ(_events.size(), 2u);
    menu->release();
}

struct AlignCase {
    bool vertical;
    float padding;
    Vec2 expected[3];
};

TEST_F(MenuTest, AlignmentCentresTheItemsOnTheMenuOrigin) {
    // Items of heights/widths 10, 20 and 30 (the last one scaled from 15 by 2).
    const AlignCase cases[] = {
        {true, 5.0f, {{0, 30}, {0, 10}, {0, -20}}},
        {true, 0.0f, {{0, 25}, {0, 10}, {0, -15}}},
        {false, 5.0f, {{-30, 0}, {-10, 0}, {20, 0}}},
        {false, 10.0f, {{-35, 0}, {-10, 0}, {25, 0}}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " padding " +
                     std::to_string(c.padding));
        Events ignored;
        RecordingItem* items[3] = {RecordingItem::create("1", ignored, {10, 10}),
                                   RecordingItem::create("2", ignored, {20, 20}),
                                   RecordingItem::create("3", ignored, {15, 15})};
        // Alignment has to go by the scaled size. With the unscaled 15 the whole row would shift.
        items[2]->setScale(2.0f);
        Menu* menu = Menu::create(items[0], items[1], items[2]);
        if (c.vertical)
            menu->alignItemsVerticallyWithPadding(c.padding);
        else
            menu->alignItemsHorizontallyWithPadding(c.padding);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->getPosition(), c.expected[i]) << "item " << i;
    }
}

TEST(MenuPlacementTest, DefaultsToTheCentreOfTheDesignWindow) {
    qvtest::ScenarioHarness harness({1136, 640});
    // The design size is half the frame, so the centre is (284, 160) and not the frame's (568,
    // 320). It is set before the menu is created, which then takes its position from it.
    harness.setDesignResolution(568, 320);
    Menu* menu = Menu::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), Vec2(284, 160));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    // There is no fixture here to clear the pool, so the test does it while the harness is still
    // alive.
    engine::AutoreleasePool::getInstance().clear();
}

}  // namespace
