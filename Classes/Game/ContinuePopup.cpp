#include "Game/ContinuePopup.h"

#include <new>
#include <utility>

#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Layer.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Menu.h"

namespace {
constexpr const char* kTag = "ContinuePopup";
}  // namespace

namespace {

constexpr const char* kPanelFrame = "pop_ad_bg.png";
constexpr const char* kNoFrame = "pop_btn_no.png";
constexpr const char* kYesFrame = "pop_btn_yes.png";
constexpr const char* kButtonSound = "SE_Button.mp3";

}  // namespace

ContinuePopup* ContinuePopup::createPopupContinue(ButtonAction yesAction, ButtonAction noAction) {
    auto* popup = new (std::nothrow) ContinuePopup();
    return engine::createdOrNull(
        popup, popup && popup->initWithActions(std::move(yesAction), std::move(noAction)));
}

bool ContinuePopup::initWithActions(ButtonAction yesAction, ButtonAction noAction) {
    if (!Node::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    setAnchorPoint(engine::Vec2{0.5f, 0.5f});

    auto* no = MenuItemSpriteFrame::create(
        kNoFrame, kNoFrame, [this, action = std::move(noAction)](engine::Ref* button) {
            buttonTouched(action, button);
        });
    auto* yes = MenuItemSpriteFrame::create(
        kYesFrame, kYesFrame, [this, action = std::move(yesAction)](engine::Ref* button) {
            buttonTouched(action, button);
        });
    // The frame cache has named what is missing; an offer without any button to answer it
    // would hold the run forever.
    if (!no && !yes) {
        QV_LOGE(kTag, "no continue offer: neither of its buttons can be shown");
        return false;
    }

    if (auto* dimmer = engine::LayerColor::create(engine::Color4B{255, 255, 255, kDimmerOpacity},
                                                  visible.width, visible.height))
        addChild(dimmer, kDimmerTag, kDimmerTag);

    // The buttons sit on the panel's lower edge; without its picture, on the centre.
    engine::Rect panelBox{visible.width / 2, visible.height / 2, 0, 0};
    if (engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(kPanelFrame)) {
        panel->setPosition(visible.width / 2, visible.height / 2);
        addChild(panel, kPanelTag, kPanelTag);
        panelBox = panel->getBoundingBox();
    }

    _buttons = engine::Menu::create(no, yes);
    if (!_buttons) return false;
    _buttons->alignItemsHorizontallyWithPadding(kButtonGap);
    const MenuItemSpriteFrame* measured = yes ? yes : no;
    _buttons->setPosition(visible.width / 2,
                          panelBox.getMinY() + measured->getBoundingBox().size.height);
    addChild(_buttons, kButtonsTag, kButtonsTag);

    // Claims every touch from the moment it is added, also during the wait before it
    // shows: the play scene below must not react (its pause button least of all).
    auto* listener = engine::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
}

void ContinuePopup::buttonTouched(const ButtonAction& action, engine::Ref* button) {
    // The action may end the run or leave the scene: keep this popup until it is done.
    engine::RefPtr<ContinuePopup> keepAlive(this);
    SoundManager::getInstance()->playSound(kButtonSound, false, 1.0f, 0.0f, 1.0f);
    if (action) action(button);
    closePopup();
}

void ContinuePopup::closePopup() {
    removeFromParentAndCleanup(true);
}
