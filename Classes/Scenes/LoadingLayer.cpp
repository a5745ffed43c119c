#include "Scenes/LoadingLayer.h"

#include <cmath>
#include <new>

#include "Game/GameScene.h"
#include "Native/NativeInterface.h"
#include "Utils/AnimateCreator.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/SoundManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/TransitionFade.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Menu.h"

namespace {

constexpr const char* kTag = "LoadingLayer";
constexpr const char* kButtonFrame = "loading_btn_ok.png";

/// The landscape device scale, or 1 when the frame gives no usable one (a zero or
/// non-finite scale would leave a gauge that never shows and a button that cannot be hit).
float layoutScaleForDevice() {
    const float scale = GameManager::getInstance()->getLandscapeDeviceScale();
    if (scale > 0.0f && std::isfinite(scale)) return scale;
    QV_LOGW(kTag, "device scale %f is unusable; the panel keeps scale 1",
            static_cast<double>(scale));
    return 1.0f;
}

}  // namespace

LoadingLayer* LoadingLayer::create() {
    auto* layer = new (std::nothrow) LoadingLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool LoadingLayer::init() {
    if (!Node::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const float W = visible.width;
    const float H = visible.height;
    setContentSize(visible);
    setAnchorPoint({0.5f, 0.5f});
    const float s = layoutScaleForDevice();
    _layoutScale = s;

    // Every picture is optional: one that is missing has been named by the frame cache,
    // and the panel is built without it (the loading sequence runs all the same).
    engine::Sprite* gaugeFrame = engine::Sprite::createWithSpriteFrameName("loading_gauge_1.png");
    engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName("loading_gauge.png");

    // Nothing under the panel (the title) may be touched while it is shown.
    auto* blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Without the OK button's picture, a tap anywhere goes on once the run is ready.
    blocker->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        if (_okButton || !_ready) return;
        _ready = false;
        goToGameScene(nullptr);
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, this);

    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("main_back.png")) {
        back->setPosition(W / 2, H / 2);
        addChild(back, kBackgroundZOrder, kBackgroundZOrder);
    }

    // The gauge's frame places the gauge; without its picture, the bar stands in for it.
    engine::Sprite* gaugeReference = gaugeFrame ? gaugeFrame : bar;
    engine::Vec2 frameCentre{W / 2, H / 2};
    if (gaugeReference) {
        gaugeReference->setScale(s);
        const engine::Rect frameBox = gaugeReference->getBoundingBox();
        frameCentre = {W - 0.75f * frameBox.size.width, H / 2 - 2 * frameBox.size.height};
    }
    if (gaugeFrame) {
        gaugeFrame->setPosition(frameCentre);  // anchor in the middle
        addChild(gaugeFrame, kGaugeFrameZOrder, kGaugeFrameZOrder);
    }
    if (bar) {
        bar->setScale(s);
        bar->setAnchorPoint({0.0f, 0.5f});
        bar->setPosition(frameCentre.x - bar->getBoundingBox().size.width / 2, frameCentre.y);
        bar->setScaleX(0.0f);
        addChild(bar, kGaugeBarZOrder, kGaugeBarZOrder);
        _gaugeBar = bar;
    }

    float captionY = H / 2;
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("loading_img_1.png")) {
        picture->setPosition(frameCentre.x, H / 2 + 0.25f * picture->getContentSize().height);
        picture->setScale(s);
        addChild(picture, kPictureZOrder, kPictureZOrder);
        const engine::Rect pictureBox = picture->getBoundingBox();
        captionY = pictureBox.getMidY() + pictureBox.size.height;
        if (engine::Animate* animate =
                AnimateCreator::createAnimate("loading_img_%d.png", 1, 2, kPictureFrameSeconds))
            picture->runAction(engine::RepeatForever::create(animate));
    }

    if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("loading_text.png")) {
        caption->setScale(s);
        caption->setPosition(frameCentre.x, captionY);
        addChild(caption, kCaptionZOrder, kCaptionZOrder);
    }

    auto* button = MenuItemSpriteFrame::create(
        kButtonFrame, kButtonFrame, kButtonFrame,
        // The item lives inside this panel, so it never outlives the `this` it calls.
        [this](engine::Ref* sender) { goToGameScene(sender); });
    if (engine::Menu* buttonMenu = button ? engine::Menu::create(button) : nullptr) {
        button->setScale(s);
        if (engine::Node* disabled = button->getDisabledImage())
            disabled->setColor(engine::Color3B::gray());
        buttonMenu->setPosition(frameCentre.x,
                                frameCentre.y - 1.1f * button->getBoundingBox().size.height);
        addChild(buttonMenu, kButtonMenuZOrder, kButtonMenuZOrder);
        button->setEnabled(false);
        _okButton = button;
    }
    return true;
}

void LoadingLayer::onEnter() {
    Node::onEnter();
    NativeInterface::onSceneEnter(kScreenCode);
    loadToGameScene();
}

void LoadingLayer::cleanup() {
    dropPreparedScene();
    Node::cleanup();
}

void LoadingLayer::loadToGameScene() {
    dropPreparedScene();
    _ready = false;
    const float s = _layoutScale;
    // Without the bar's picture the same timeline runs on the panel, with nothing to fill.
    engine::Node* timeline = _gaugeBar ? static_cast<engine::Node*>(_gaugeBar) : this;
    engine::FiniteTimeAction* firstFill =
        _gaugeBar ? static_cast<engine::FiniteTimeAction*>(
                        engine::ScaleTo::create(kFirstFillSeconds, kFirstFillRatio * s, s))
                  : engine::DelayTime::create(kFirstFillSeconds);
    timeline->runAction(engine::Sequence::create(
        firstFill, engine::CallFunc::create([this] { buildPreparedScene(); }),
        engine::DelayTime::create(kButtonWaitSeconds), engine::CallFunc::create([this] {
            _ready = true;
            if (_okButton) _okButton->setEnabled(true);
        })));
}

void LoadingLayer::buildPreparedScene() {
    _preparedScene = GameScene::createWithGameMode(GameMode::Normal);
    if (!_preparedScene)
        QV_LOGE(kTag, "the play scene could not be built; OK will not start a run");
    if (_gaugeBar)
        _gaugeBar->runAction(
            engine::ScaleTo::create(kSecondFillSeconds, _layoutScale, _layoutScale));
}

void LoadingLayer::goToGameScene(engine::Ref* sender) {
    SoundManager::getInstance()->playSound("SE_Button.mp3", false, 1.0f, 0.0f, 1.0f);
    if (!_preparedScene) return;
    engine::TransitionFade* fade =
        engine::TransitionFade::create(kFadeSeconds, _preparedScene.get());
    if (!fade) return;
    // Leaving the screen: a second press must not start a second fade.
    if (auto* pressed = dynamic_cast<engine::MenuItem*>(sender)) pressed->setEnabled(false);
    engine::Director::getInstance()->replaceScene(fade);
    // The transition holds the scene from here on.
    _preparedScene.reset();
}

void LoadingLayer::dropPreparedScene() {
    if (!_preparedScene) return;
    // Actions run on the scene retain it; a scene that never ran would keep itself alive.
    if (engine::Director::peekInstance()) _preparedScene->cleanup();
    _preparedScene.reset();
}
