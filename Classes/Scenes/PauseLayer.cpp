#include "Scenes/PauseLayer.h"

#include <cmath>
#include <new>

#include "Native/NativeInterface.h"
#include "Scenes/PauseDelegate.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/ui/Menu.h"

namespace {

constexpr const char* kLogTag = "PauseLayer";

/// The device scale of the landscape layouts, or 1 when the frame gives no usable one (a
/// zero or non-finite scale would leave buttons that cannot be hit).
float buttonScale() {
    const float scale = GameManager::getInstance()->getLandscapeDeviceScale();
    if (scale > 0.0f && std::isfinite(scale)) return scale;
    QV_LOGW(kLogTag, "device scale %f is unusable; buttons keep scale 1",
            static_cast<double>(scale));
    return 1.0f;
}

}  // namespace

PauseLayer* PauseLayer::create(PauseDelegate* delegate, bool flag) {
    auto* layer = new (std::nothrow) PauseLayer();
    return engine::createdOrNull(layer, layer && layer->initWithDelegate(delegate, flag));
}

bool PauseLayer::initWithDelegate(PauseDelegate* delegate, bool /*flag*/) {
    if (!ModalLayer::init()) return false;
    _delegate = delegate;

    MenuItemSpriteFrame* titleButton = createButton(kTitleButtonFrame, &PauseLayer::titleTouched);
    MenuItemSpriteFrame* backButton = createButton(kBackButtonFrame, &PauseLayer::restartTouched);
    // The frame cache has named what is missing; one button is enough to leave the menu,
    // none would keep the run frozen behind it for good.
    if (!titleButton && !backButton) {
        QV_LOGE(kLogTag, "pause menu not built: neither of its buttons can be shown");
        return false;
    }
    if (titleButton) titleButton->setTag(kTitleButtonTag);

    engine::LayerColor* dimmer = engine::LayerColor::create(kDimmerColor);
    engine::Menu* menu = engine::Menu::create(titleButton, backButton);
    if (!dimmer || !menu) {
        QV_LOGE(kLogTag, "pause menu not built: no dimmer or menu");
        return false;
    }
    addChild(dimmer, kDimmerZOrder, kDimmerTag);

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    menu->alignItemsHorizontallyWithPadding(kButtonSpacing);
    const engine::Rect box = (titleButton ? titleButton : backButton)->getBoundingBox();
    menu->setPosition(window.width - 2.5f * box.size.width,
                      window.height / 2.0f - box.size.height / 2.0f);
    addChild(menu, kMenuZOrder, kMenuTag);
    return true;
}

MenuItemSpriteFrame* PauseLayer::createButton(const char* frame,
                                              void (PauseLayer::*handler)(engine::Ref*)) {
    // The items live inside this layer, so they never outlive the `this` they call.
    MenuItemSpriteFrame* button = MenuItemSpriteFrame::create(
        frame, frame, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    if (button) button->setScale(buttonScale());
    return button;
}

engine::Menu* PauseLayer::getMenu() const {
    return dynamic_cast<engine::Menu*>(getChildByTag(kMenuTag));
}

void PauseLayer::restartTouched(engine::Ref* sender) {
    if (_choiceMade) return;
    _choiceMade = true;
    // Closing may drop the last reference while this handler still runs.
    engine::RefPtr<PauseLayer> keepAlive(this);

    SoundManager::getInstance()->stopAllSound();
    NativeInterface::onSceneEnter(kPlaySceneCode);
    if (_delegate) _delegate->restartTouched();
    menuCloseCallBack(sender);
}

void PauseLayer::titleTouched(engine::Ref* sender) {
    if (_choiceMade) return;
    _choiceMade = true;
    engine::RefPtr<PauseLayer> keepAlive(this);

    SoundManager::getInstance()->stopAllSound();
    // Called without a button (not through the menu), the title button is the one meant.
    auto* pressed = dynamic_cast<engine::MenuItem*>(sender);
    if (!pressed) {
        if (engine::Menu* menu = getMenu())
            pressed = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTitleButtonTag));
    }
    if (pressed) pressed->setEnabled(false);
    NativeInterface::onSceneEnter(kTitleSceneCode);
    if (_delegate) _delegate->titleTouched();
    NativeInterface::showInterstitialAdEveryTime();
    menuCloseCallBack(sender);
}

void PauseLayer::moreAppsTouched(engine::Ref*) {
    if (_delegate) _delegate->moreAppsTouched();
}
