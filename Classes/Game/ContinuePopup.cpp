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

    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(kPanelFrame);
    auto* no = MenuItemSpriteFrame::create(
        kNoFrame, kNoFrame, [this, action = std::move(noAction)](engine::Ref* button) {
            buttonTouched(action, button);
        });
    auto* yes = MenuItemSpriteFrame::create(
        kYesFrame, kYesFrame, [this, action = std::move(yesAction)](engine::Ref* button) {
            buttonTouched(action, button);
        });
    if (!panel || !no || !yes) {
        QV_LOGE("ContinuePopup", "continue popup: its pictures are missing");
        return false;
    }

    if (auto* dimmer = engine::LayerColor::create(engine::Color4B{255, 255, 255, kDimmerOpacity},
                                                  visible.width, visible.height))
        addChild(dimmer, kDimmerTag, kDimmerTag);

    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel, kPanelTag, kPanelTag);

    buttons = engine::Menu::create(no, yes);
    if (!buttons) return false;
    buttons->alignItemsHorizontallyWithPadding(kButtonGap);
    buttons->setPosition(visible.width / 2,
                         panel->getBoundingBox().getMinY() + yes->getBoundingBox().size.height);
    addChild(buttons, kButtonsTag, kButtonsTag);

    // Claims every touch while shown: the play scene below must not react to the offer.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) { return isVisible(); };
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
