// Sprite items (which image shows in which state) and toggles (order of switching and
// calling back), driven through a real menu where the touch path matters.

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "tests/engine/ui/MenuTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Node;

namespace {

// Every test starts with a scene already running in the harness, so a menu added to it gets its
// touches through the real path. Items that never get a parent are left to the autorelease pool.
class MenuItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    // This runs before the members are destroyed, so objects waiting in the pool go while the
    // harness still exists.
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }

    /// Which of normal (N), selected (S) and disabled (D) images are visible.
    static std::string visibleImages(const MenuItemSprite* item) {
        // Letters are added in the fixed order N, S, D, so two images showing at once would give
        // "NS" and none an empty string. A missing image counts as not shown.
        std::string shown;
        if (item->getNormalImage() && item->getNormalImage()->isVisible()) shown += "N";
        if (item->getSelectedImage() && item->getSelectedImage()->isVisible()) shown += "S";
        if (item->getDisabledImage() && item->getDisabledImage()->isVisible()) shown += "D";
        return shown;
    }

    qvtest::ScenarioHarness harness;
    engine::Scene* scene = nullptr;
};

TEST_F(MenuItemTest, SpriteItemShowsTheImageOfItsState) {
    MenuItemSprite* full =
        MenuItemSprite::create(menutest::solidSprite(60, 30), menutest::solidSprite(60, 30),
                               menutest::solidSprite(60, 30));
    // With only a normal image this item has nothing to switch to, so it must stay on "N" through
    // all the steps.
    MenuItemSprite* bare = MenuItemSprite::create(menutest::solidSprite(60, 30), nullptr, nullptr);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(full->getContentSize(), engine::Size(60, 30));
    // With anchor and position both at (0, 0), the image's corner lies on the item's corner and
    // the picture fills the item's 60 x 30 box.
    EXPECT_EQ(full->getNormalImage()->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(full->getNormalImage()->getAnchorPoint(), engine::Vec2(0, 0));

    struct Step {
        const char* what;
        void (*apply)(MenuItemSprite*);
        const char* full;
        const char* bare;
    };
    // The steps build on each other, so their order matters. A press while disabled still shows
    // "D" but is remembered: enabling the item then gives "S" without a new press, and the release
    // brings back "N".
    const Step steps[] = {
        {"built", [](MenuItemSprite*) {}, "N", "N"},
        {"pressed", [](MenuItemSprite* i) { i->selected(); }, "S", "N"},
        {"released", [](MenuItemSprite* i) { i->unselected(); }, "N", "N"},
        {"disabled", [](MenuItemSprite* i) { i->setEnabled(false); }, "D", "N"},
        {"pressed while disabled", [](MenuItemSprite* i) { i->selected(); }, "D", "N"},
        {"enabled while pressed", [](MenuItemSprite* i) { i->setEnabled(true); }, "S", "N"},
        {"released again", [](MenuItemSprite* i) { i->unselected(); }, "N", "N"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(full);
        step.apply(bare);
        EXPECT_EQ(visibleImages(full), step.full);
        EXPECT_EQ(visibleImages(bare), step.bare);
    }
}

TEST_F(MenuItemTest, SpriteItemPassesItsColourAndOpacityToTheImages) {
    MenuItemSprite* item =
        MenuItemSprite::create(menutest::solidSprite(20, 20), menutest::solidSprite(20, 20));
    item->setColor(engine::Color3B::gray());
    item->setOpacity(100);
    // The displayed values are read because they include what the item hands down. Colour is
    // checked on one image and opacity on the other.
    EXPECT_EQ(item->getNormalImage()->getDisplayedColor(), engine::Color3B::gray());
    EXPECT_EQ(item->getSelectedImage()->getDisplayedOpacity(), 100);
}

TEST_F(MenuItemTest, SpriteItemThroughAMenuShowsThePressedImageWhileTheFingerIsOnIt) {
    int taps = 0;
    MenuItemSprite* item =
        MenuItemSprite::create(menutest::solidSprite(60, 30), menutest::solidSprite(60, 30),
                               [&taps](engine::Ref*) { ++taps; });
    scene->addChild(engine::Menu::create(item));
    // Down and up are sent separately, because a whole tap would be over before the pressed image
    // could be looked at.
    harness.touchDown({480, 320});
    harness.advanceFrames(1);
    EXPECT_EQ(visibleImages(item), "S");
    harness.touchUp({480, 320});
    harness.advanceFrames(1);
    EXPECT_EQ(visibleImages(item), "N");
    EXPECT_EQ(taps, 1);

    // A disabled item shows its normal image (it has no disabled one) and ignores taps.
    item->setEnabled(false);
    harness.tap({480, 320});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(visibleImages(item), "N");
}

TEST_F(MenuItemTest, ToggleSwitchesBeforeItsCallbackAndWrapsRound) {
    menutest::Events subItemEvents;
    // The sub-items differ in size, 40 and 50, so the toggle's own size tells which one is
    // showing.
    auto* on = menutest::RecordingItem::create("on", subItemEvents, {40, 40});
    auto* off = menutest::RecordingItem::create("off", subItemEvents, {50, 50});
    std::vector<size_t> indicesSeen;
    engine::Ref* sender = nullptr;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](engine::Ref* from) {
            sender = from;
            // The index is read inside the callback. Had the toggle called back first and switched
            // afterwards, the first tap would record 0 instead of 1.
            indicesSeen.push_back(static_cast<MenuItemToggle*>(from)->getSelectedIndex());
        },
        on, off);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize(), engine::Size(40, 40));
    scene->addChild(engine::Menu::create(toggle));

    // With two sub-items, three taps take the index from 0 to 1, back to 0 and on to 1. The second
    // tap is the one that wraps.
    harness.tap({480, 320});
    harness.tap({480, 320});
    harness.tap({480, 320});
    EXPECT_EQ(indicesSeen, (std::vector<size_t>{1, 0, 1}));
    EXPECT_EQ(sender, toggle);
    // The shown sub-item is the toggle's only child and sets its size.
    ASSERT_EQ(toggle->getChildrenCount(), 1u);
    EXPECT_EQ(toggle->getChildren()[0], off);
    EXPECT_EQ(toggle->getContentSize(), engine::Size(50, 50));
    // Sub-items are pressed with the toggle but never activated themselves.
    for (const std::string& event : subItemEvents)
        EXPECT_EQ(event.find("activated"), std::string::npos) << event;
    // The loop above passes on an empty list, so this makes sure that presses were recorded at
    // all.
    EXPECT_FALSE(subItemEvents.empty());
}

TEST_F(MenuItemTest, ToggleIndexIsCheckedAndDisablingReachesEverySubItem) {
    // Nobody reads these events, but the items keep a reference to the vector, so it has to exist.
    menutest::Events ignored;
    auto* on = menutest::RecordingItem::create("on", ignored);
    auto* off = menutest::RecordingItem::create("off", ignored);
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback({}, on, off);
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    {
        // Both captures end with this block, so the one expected complaint is not counted with the
        // later ones.
        qvtest::LogCapture log;
        qvtest::AssertCapture caught;
        // Two sub-items allow indices 0 and 1. Index 2 is reported once to the log and once as an
        // assertion, and the old index 1 stays.
        toggle->setSelectedIndex(2);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_EQ(caught.count(), 1u);
    }
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    toggle->setEnabled(false);
    // "on" is not the sub-item showing now, so this proves that disabling also reaches the hidden
    // one.
    EXPECT_FALSE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    toggle->activate();  // disabled: stays
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    // A new capture counts from zero: the empty sub-item list and the missing normal image add up
    // to two problems, and each creation returns null.
    qvtest::LogCapture log;
    EXPECT_EQ(MenuItemToggle::createWithCallback({}, std::vector<engine::MenuItem*>{}), nullptr);
    EXPECT_EQ(MenuItemSprite::create(nullptr, nullptr), nullptr);
    EXPECT_EQ(log.problemCount(), 2u);
}

}  // namespace
