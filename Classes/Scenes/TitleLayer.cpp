#include "Scenes/TitleLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "Scenes/GachaLayer.h"
#include "Scenes/LoadingLayer.h"
#include "Scenes/SelectCharacter.h"
#include "Utils/GameManager.h"
#include "Utils/GameViewHelper.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/ScreenSheet.h"
#include "Utils/SoundManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Jump.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Rotate.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Language.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"

using engine::Vec2;

namespace {

constexpr const char* kTag = "TitleLayer";
constexpr const char* kFont = "DozerTwo.ttf";
constexpr float kFontSize = 12.0f;
constexpr engine::Color4B kDarkText{26, 24, 23, 255};
constexpr const char* kButtonSound = "SE_Button.mp3";
constexpr const char* kTitleMusic = "BGM_Title.mp3";
constexpr const char* kCoinsChangedEvent = "event_custom_update_coins";
constexpr int kScreenCodeOrdinary = 0;
constexpr int kScreenCodeTitle = 1;
// The first visits after installation report the title as such.
constexpr int kTitleVisitsReported = 2;
// Least room between the logo and the best score and coin total beside it, in points.
constexpr float kLogoLabelGap = 2.0f;
// Least room between the house advertisement's close button and the logo, in points.
constexpr float kCloseLogoGap = 2.0f;
constexpr const char* kShareText = "線を描いてリフティング！";
constexpr const char* kShareTags = "\n#クインドルバソル\n";

void playButtonSound() {
    SoundManager::getInstance()->playSound(kButtonSound, false, 1.0f, 0.0f, 1.0f);
}

engine::Label* makeDarkLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithTTF(text, kFont, kFontSize, engine::Size{},
                                                        engine::TextHAlignment::Right);
    if (!label) return nullptr;
    label->setTextColor(kDarkText);
    label->setAnchorPoint({1.0f, 0.5f});
    return label;
}

MenuItemSpriteFrame* makeButton(const char* frame, engine::MenuCallback callback) {
    return MenuItemSpriteFrame::create(frame, frame, std::move(callback));
}

/// A button that turns grey as a whole while pressed. It keeps one image: a grey pressed
/// image under the grey item would be darkened twice, to a muddy brown-grey.
MenuItemSpriteFrame* makeGreyingButton(const char* frame, engine::MenuCallback callback) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, "", std::move(callback));
    if (item) item->setSelectedColor(engine::Color3B::gray());
    return item;
}

/// A menu of one button at its origin, scaled by `scale`.
engine::Menu* makeOneButtonMenu(MenuItemSpriteFrame* item, float scale) {
    if (!item) return nullptr;
    item->setScale(scale);
    item->setPosition(Vec2{});
    return engine::Menu::create(item);
}

/// The box of `node`, or an empty box at `fallback` when the element is missing, so that
/// what is placed against it keeps its place.
engine::Rect boxOr(const engine::Node* node, Vec2 fallback) {
    return node ? node->getBoundingBox() : engine::Rect{fallback, engine::Size{}};
}

/// The first node that exists: what a layout measures when its own reference is missing.
const engine::Node* firstPresent(std::initializer_list<const engine::Node*> nodes) {
    for (const engine::Node* node : nodes)
        if (node) return node;
    return nullptr;
}

}  // namespace

TitleLayer* TitleLayer::create() {
    auto* title = new (std::nothrow) TitleLayer();
    return engine::createdOrNull(title, title && title->init());
}

bool TitleLayer::init() {
    if (!engine::Scene::init()) return false;
    _windowSize = engine::Director::getInstance()->getWinSize();
    _centre = Vec2{_windowSize.width / 2, _windowSize.height / 2};
    initLandscapeLayout();
    return true;
}

void TitleLayer::onKeyPressed(int, engine::Event*) {}
void TitleLayer::onKeyReleased(int, engine::Event*) {}

// Every picture and label of the title is optional: one that cannot be made has been named
// in the log by the frame cache or the font loader, and the title is built without it.
void TitleLayer::initLandscapeLayout() {
    eventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(NativeInterface::kEventHouseAd,
                                            [this](engine::EventCustom*) { addHouseAdLayout(); }),
        this);
    eventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(kCoinsChangedEvent,
                                            [this](engine::EventCustom*) { updateCoinLabel(); }),
        this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    buildLandscape(visible);
    buildLabels(visible);
    buildMainMenu(visible);
    buildSideMenu(visible);
}

// The scroll container with the three strip tiles and the ball.
void TitleLayer::buildLandscape(const engine::Size& visible) {
    _scrollContainer = engine::Node::create();
    _scrollContainer->setContentSize(visible);
    _scrollContainer->setAnchorPoint({0.5f, 0.5f});
    _scrollContainer->setPosition(Vec2{visible.width / 2, visible.height / 2});
    addChild(_scrollContainer, kTagScrollContainer, kTagScrollContainer);

    for (int i = 0; i < 3; ++i) {
        engine::Sprite* tile = engine::Sprite::createWithSpriteFrameName("title_back.png");
        if (!tile) break;  // the first failure has named the frame
        tile->setAnchorPoint({0.0f, 0.5f});
        const float width = tile->getBoundingBox().size.width;
        tile->setPosition(Vec2{static_cast<float>(i - 1) * width, _centre.y});
        _scrollContainer->addChild(tile, kTagStripTile, kTagStripTile);
        _listBg.push_back(tile);
    }

    _ball = engine::Sprite::createWithSpriteFrameName("title_ball.png");
    if (!_ball) return;
    _ball->setPosition(
        Vec2{0.85f * visible.width,
             GameViewHelper::getAdHeight() + 0.65f * _ball->getBoundingBox().size.height});
    _scrollContainer->addChild(_ball, kTagBall, kTagBall);
}

// Best score, coin total with its icon, and the logo.
void TitleLayer::buildLabels(const engine::Size& visible) {
    char text[32];
    std::snprintf(text, sizeof text, "Best %lld", PrivateUserDefault::getNormalBestScore(1));
    engine::Label* best = makeDarkLabel(text);
    if (best) {
        best->setPosition(
            Vec2{visible.width - 2.0f, visible.height - 1.2f * best->getBoundingBox().size.height});
        addChild(best, kTagBestLabel, kTagBestLabel);
    }
    const engine::Rect bestBox = boxOr(best, Vec2{visible.width - 2.0f, visible.height});

    std::snprintf(text, sizeof text, "%d", GameManager::getInstance()->getTotalCoin());
    engine::Label* coins = makeDarkLabel(text);
    if (coins) {
        coins->setPosition(
            Vec2{visible.width - 2.0f, bestBox.getMinY() - coins->getBoundingBox().size.height});
        addChild(coins, kTagCoinLabel, kTagCoinLabel);
    }
    const engine::Rect coinBox = boxOr(coins, Vec2{visible.width - 2.0f, bestBox.getMinY()});

    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("title_icon_coin.png")) {
        icon->setAnchorPoint({1.0f, 0.5f});
        icon->setPosition(Vec2{coinBox.getMinX() - 2.0f, coinBox.getMidY() + 1.0f});
        addChild(icon, kTagCoinIcon, kTagCoinIcon);
    }

    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("title_title.png")) {
        const float scale = GameManager::getInstance()->getLandscapeDeviceScale();
        const auto place = [&](float s) {
            logo->setScale(s);
            logo->setPosition(Vec2{visible.width / 2,
                                   visible.height - 0.7f * logo->getBoundingBox().size.height});
        };
        place(scale);
        // The logo narrows with the screen, the best score does not: on nearly square
        // screens a long best score reaches into it. There the logo shrinks about its middle
        // until it clears the labels' left edges.
        const engine::Rect logoBox = logo->getBoundingBox();
        float right = logoBox.getMaxX();
        for (int tag : {kTagBestLabel, kTagCoinLabel, kTagCoinIcon}) {
            const engine::Node* label = getChildByTag(tag);
            if (label && label->getBoundingBox().intersectsRect(logoBox))
                right = std::min(right, label->getBoundingBox().getMinX() - kLogoLabelGap);
        }
        const float halfWidth = logoBox.size.width / 2;
        if (right < logoBox.getMaxX() && right > logoBox.getMidX() && halfWidth > 0.0f)
            place(scale * (right - logoBox.getMidX()) / halfWidth);
        addChild(logo, kTagLogo, kTagLogo);
    }
}

// Start, gacha (with its badge while a draw is affordable) and ball selection.
void TitleLayer::buildMainMenu(const engine::Size& visible) {
    MenuItemSpriteFrame* start =
        makeButton("title_btn_start.png", [this](engine::Ref* sender) { startTouched(sender); });
    MenuItemSpriteFrame* gacha =
        makeButton("title_btn_gacha.png", [this](engine::Ref* sender) { gachaTouched(sender); });
    MenuItemSpriteFrame* select =
        makeButton("title_btn_select.png", [this](engine::Ref* sender) { selectTouched(sender); });

    if (gacha && GameManager::getInstance()->getTotalCoin() >= kGachaAlertCoins) {
        _gachaAlert = engine::Sprite::createWithSpriteFrameName("title_icon_alert.png");
        if (_gachaAlert) {
            const engine::Size button = gacha->getContentSize();
            const engine::Size badge = _gachaAlert->getBoundingBox().size;
            _gachaAlert->setPosition(
                Vec2{button.width - 0.2f * badge.width, button.height - 0.2f * badge.height});
            gacha->addChild(_gachaAlert);
            _gachaAlert->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 0.8f))));
        }
    }

    engine::Menu* menu = engine::Menu::create(start, gacha, select);
    const engine::Node* spacer = firstPresent({select, gacha, start});
    menu->alignItemsVerticallyWithPadding(spacer ? 0.35f * spacer->getBoundingBox().size.height
                                                 : 0.0f);
    menu->setPosition(Vec2{visible.width / 2, 0.44f * visible.height});
    addChild(menu, kTagMainMenu, kTagMainMenu);
}

// Sound switch, world ranking, review and share.
void TitleLayer::buildSideMenu(const engine::Size& visible) {
    MenuItemSpriteFrame* soundOn = MenuItemSpriteFrame::create("title_btn_sound_on.png", "", "");
    MenuItemSpriteFrame* soundOff = MenuItemSpriteFrame::create("title_btn_sound_off.png", "", "");
    // Without a pressed image the switch would not answer a press at all.
    for (MenuItemSpriteFrame* state : {soundOn, soundOff})
        if (state) state->setSelectedColor(engine::Color3B::gray());
    // A switch needs a picture for each of its two states.
    engine::MenuItemToggle* sound =
        soundOn && soundOff
            ? engine::MenuItemToggle::createWithCallback(
                  [this](engine::Ref* sender) { soundTouched(sender); }, soundOn, soundOff)
            : nullptr;
    if (sound) {
        const SoundManager* soundManager = SoundManager::getInstance();
        sound->setSelectedIndex(
            soundManager->isSoundEnable() && soundManager->isBackgroundMusicEnable() ? 0 : 1);
        sound->setTag(kTagSoundToggle);
    }

    MenuItemSpriteFrame* rank = makeGreyingButton(
        "title_btn_rank.png", [this](engine::Ref* sender) { rankingTouched(sender); });
    MenuItemSpriteFrame* review = makeGreyingButton(
        "title_btn_rebiew.png", [this](engine::Ref* sender) { reviewTouched(sender); });
    MenuItemSpriteFrame* share = makeGreyingButton(
        "title_btn_share.png", [this](engine::Ref* sender) { twitterTouched(sender); });
    const struct {
        MenuItemSpriteFrame* item;
        int tag;
    } tagged[] = {{rank, kTagRankingButton}, {review, kTagReviewButton}, {share, kTagShareButton}};
    for (const auto& button : tagged)
        if (button.item) button.item->setTag(button.tag);

    engine::Menu* menu = engine::Menu::create(sound, rank, review, share);
    const engine::Node* spacer = firstPresent({share, review, rank, sound});
    menu->alignItemsVerticallyWithPadding(spacer ? 0.2f * spacer->getContentSize().height : 0.0f);
    const engine::Node* column = firstPresent({review, share, rank, sound});
    menu->setPosition(
        Vec2{column ? 0.75f * column->getBoundingBox().size.width : 0.0f, 0.6f * visible.height});
    addChild(menu, kTagSideMenu, kTagSideMenu);
}

void TitleLayer::onEnter() {
    engine::Scene::onEnter();

    const bool isEnding = PrivateUserDefault::getValue(PrivateUserDefault::kIsEnding, false);
    const int countTitle = PrivateUserDefault::getValue(PrivateUserDefault::kCountTitle,
                                                        PrivateUserDefault::kCountTitleDefault);
    if (isEnding || countTitle <= kTitleVisitsReported) {
        PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, false);
        NativeInterface::onSceneEnter(kScreenCodeTitle);
        // A damaged file may hold the largest int; the counter stops there.
        const int nextCount = countTitle < INT_MAX ? countTitle + 1 : countTitle;
        PrivateUserDefault::setValue(PrivateUserDefault::kCountTitle, nextCount);
    } else {
        NativeInterface::onSceneEnter(kScreenCodeOrdinary);
    }

    scheduleUpdate();
    if (engine::getCurrentLanguage() == engine::Language::Japanese)
        NativeInterface::checkShowPopUp();
    startBallMotion();
    SoundManager::getInstance()->playBackgroundMusic(kTitleMusic, true);

    eventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(NativeInterface::kEventPermissionsResultExternalStorage,
                                            [this](engine::EventCustom* event) {
                                                if (event->getUserData().isNull()) return;
                                                tweetWithPermission(event->getUserData().asBool());
                                            }),
        this);
}

void TitleLayer::onExit() {
    eventDispatcher()->removeEventListenersForTarget(this);
    engine::Scene::onExit();
}

void TitleLayer::startBallMotion() {
    if (!_ball) return;
    _ball->stopAllActions();
    const float height = _ball->getBoundingBox().size.height;
    _ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
    _ball->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::JumpBy::create(0.75f, Vec2{}, 2.5f * height, 1),
        engine::DelayTime::create(2.5f), engine::JumpBy::create(2.0f, Vec2{}, 3.0f * height, 2),
        engine::DelayTime::create(0.9f))));
}

void TitleLayer::update(float dt) {
    // A broken clock must not push NaN into the positions.
    if (!std::isfinite(dt) || dt <= 0.0f || !_scrollContainer) return;
    const float step = kScrollSpeed * dt;
    if (_ball) _ball->setPositionX(_ball->getPositionX() + step);
    _scrollContainer->setPositionX(_scrollContainer->getPositionX() - step);

    catchUpStrip();
    // One pass is the whole story at frame rate; a tile that lands behind a right-most
    // tile still off screen is moved on in the next pass.
    for (size_t pass = 0; pass <= _listBg.size(); ++pass) {
        bool jumped = false;
        for (engine::Sprite* tile : _listBg) {
            const engine::Rect box = tile->getBoundingBox();
            const Vec2 rightMiddle =
                _scrollContainer->convertToWorldSpace(Vec2{box.getMaxX(), box.getMidY()});
            if (rightMiddle.x < 0.0f) {
                tile->setPositionX(getMaxXOfListBg());
                jumped = true;
            }
        }
        if (!jumped) break;
    }
    rebaseScroll();
}

void TitleLayer::catchUpStrip() {
    // After a long stall the whole strip can lie past the left border; it moves forward by
    // whole strip lengths so that it stays seamless.
    float right = -INFINITY;
    float length = 0.0f;
    for (const engine::Sprite* tile : _listBg) {
        const engine::Rect box = tile->getBoundingBox();
        right = std::max(right, box.getMaxX());
        length += box.size.width;
    }
    const float leftBorder = _scrollContainer->convertToNodeSpace(Vec2{}).x;
    if (_listBg.empty() || length <= 0.0f || right >= leftBorder) return;
    const float shift = std::ceil((leftBorder - right) / length) * length;
    for (engine::Sprite* tile : _listBg) tile->setPositionX(tile->getPositionX() + shift);
}

void TitleLayer::rebaseScroll() {
    const float steps = std::floor(-_scrollContainer->getPositionX() / kRebaseDistance);
    if (steps < 1.0f) return;
    // Whole multiples of a power of two leave the strip's integral positions exact, so the
    // strip stays seamless and nothing shifts on screen.
    const float shift = steps * kRebaseDistance;
    _scrollContainer->setPositionX(_scrollContainer->getPositionX() + shift);
    for (engine::Node* child : _scrollContainer->getChildren())
        child->setPositionX(child->getPositionX() - shift);
}

float TitleLayer::getMaxXOfListBg() const {
    float maxX = 0.0f;
    for (const engine::Sprite* tile : _listBg) {
        const float right = tile->getBoundingBox().getMaxX();
        if (right > maxX) maxX = right;
    }
    return maxX;
}

void TitleLayer::updateCoinLabel() {
    NativeInterface::onSceneEnter(kScreenCodeTitle);
    const int total = GameManager::getInstance()->getTotalCoin();
    if (auto* coins = dynamic_cast<engine::Label*>(getChildByTag(kTagCoinLabel))) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", total);
        coins->setString(text);
    }
    if (total < kGachaAlertCoins && _gachaAlert) _gachaAlert->setVisible(false);
}

void TitleLayer::addOverlay(engine::Node* overlay) {
    if (!overlay) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    overlay->setPosition(Vec2{visible.width / 2, visible.height / 2});
    addChild(overlay, kTagOverlay, kTagOverlay);
}

void TitleLayer::startTouched(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    SoundManager::getInstance()->stopBackgroundMusic();
    playButtonSound();
    GameManager::getInstance()->setSampleType(1);
    NativeInterface::reportFlurryWithEvent("T_GAME_START");
    gameStart(GameMode::Normal);
}

void TitleLayer::gameStart(GameMode) {
    // The loading screen always builds a normal run.
    addOverlay(LoadingLayer::create());
}

void TitleLayer::gachaTouched(engine::Ref*) {
    playButtonSound();
    addOverlay(GachaLayer::create());
}

void TitleLayer::selectTouched(engine::Ref*) {
    playButtonSound();
    addOverlay(SelectCharacter::create());
}

void TitleLayer::soundTouched(engine::Ref* sender) {
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!toggle) return;
    const int state = static_cast<int>(toggle->getSelectedIndex());
    QV_LOGD(kTag, "%s toggle.selected:%d", "soundTouched", state);
    SoundManager* sound = SoundManager::getInstance();
    if (state == 0) {
        sound->setSoundEnable(true);
        sound->setBackgroundMusicEnable(true);
        sound->playBackgroundMusic(kTitleMusic, true);
        NativeInterface::reportFlurryWithEvent("T_SOUND_ON");
    } else if (state == 1) {
        sound->setSoundEnable(false);
        sound->setBackgroundMusicEnable(false);
        sound->stopBackgroundMusic();
        NativeInterface::reportFlurryWithEvent("T_SOUND_OFF");
    }
}

void TitleLayer::rankingTouched(engine::Ref*) {
    playButtonSound();
    NativeInterface::rankingShowLeaderBoard(1);
    NativeInterface::reportFlurryWithEvent("T_WORLD_RANKING");
    NativeInterface::showInterstitialAdEveryTime();
}

void TitleLayer::reviewTouched(engine::Ref*) {
    NativeInterface::launchWebView("review");
}

void TitleLayer::twitterTouched(engine::Ref*) {
    playButtonSound();
    NativeInterface::reportFlurryWithEvent("T_TWITTER");
    if (NativeInterface::permissionCheckExternalStorage()) {
        tweetWithPermission(true);
        return;
    }
    // A request under way answers later with "PermissionsResultExternalStorage".
    if (NativeInterface::requestPermissionExternalStorage()) return;
    tweetWithPermission(false);
}

void TitleLayer::tweetWithPermission(bool granted) {
    if (!granted) {
        tweet("");
        return;
    }
    NativeInterface::showIndicator();
    // The answer comes a frame later; holding the title keeps it valid if the title has
    // been replaced meanwhile.
    engine::RefPtr<TitleLayer> self(this);
    engine::Director::getInstance()->getRenderer().captureScreen(
        [self](bool succeeded, const std::string& file) { self->afterCaptured(succeeded, file); },
        kShareFile);
}

void TitleLayer::afterCaptured(bool succeeded, const std::string& file) {
    NativeInterface::hideIndicator();
    tweet(succeeded ? file : std::string());
}

void TitleLayer::tweet(const std::string& imagePath) {
    char message[128];
    std::snprintf(message, sizeof message, "%s%s", kShareText, kShareTags);
    if (imagePath.empty())
        NativeInterface::launchTwitterWithMessage(message);
    else
        NativeInterface::launchTwitterWithImage(message, imagePath);
}

void TitleLayer::addHouseAdLayout() {
    // What an earlier popup left behind (emptied menus) would shadow the new one's tags,
    // so its close button could never find it.
    for (int tag : {kTagHouseAdBlocker, kTagHouseAdPopup, kTagHouseAdInstall, kTagHouseAdClose})
        while (getChildByTag(tag)) removeChildByTag(tag, true);

    // The popup itself is the advertisement; without its picture there is nothing to show.
    MenuItemSpriteFrame* popupItem =
        makeButton("ad_pop.png", [this](engine::Ref* sender) { houseAdTouched(sender); });
    if (!popupItem) return;
    // Its parts take the popup's scale, so they shrink with it on nearly square screens.
    const float scale =
        GameViewHelper::popupScale(popupItem->getContentSize().width, _windowSize.width);
    const bool scaled = scale != 1.0f;
    engine::Menu* popup = makeOneButtonMenu(popupItem, scale);
    if (!popup) return;
    popup->getChildren().front()->setTag(kTagHouseAdPopupItem);
    popup->setPosition(Vec2{_centre.x, 0.5f * _windowSize.height});
    addChild(popup, kTagHouseAdPopup, kTagHouseAdPopup);

    if (engine::Menu* blocker =
            makeOneButtonMenu(makeButton("title_back.png", [](engine::Ref*) {}), 1.0f)) {
        blocker->setCascadeOpacityEnabled(true);
        blocker->setOpacity(0);
        blocker->setPosition(_centre);
        addChild(blocker, kTagHouseAdBlocker, kTagHouseAdBlocker);
    }

    engine::Sprite* reference = engine::Sprite::createWithSpriteFrameName("ad_pop.png");
    if (!reference) return;
    if (scaled) reference->setScale(scale);
    reference->setPosition(Vec2{_centre.x, 0.55f * _windowSize.height});
    const engine::Rect box = reference->getBoundingBox();

    if (engine::Sprite* install = engine::Sprite::createWithSpriteFrameName("ad_btn_install.png")) {
        if (scaled) install->setScale(scale);
        const engine::Size installBox = install->getBoundingBox().size;
        install->setPosition(Vec2{box.getMinX() + 0.55f * installBox.width,
                                  box.getMinY() + 0.3f * installBox.height});
        addChild(install, kTagHouseAdInstall, kTagHouseAdInstall);
    }

    MenuItemSpriteFrame* closeItem = makeGreyingButton(
        "ad_btn_close.png", [this](engine::Ref* sender) { houseAdCloseTouched(sender); });
    if (!closeItem) return;
    engine::Menu* close = makeOneButtonMenu(closeItem, scale);
    closeItem->setTag(kTagHouseAdCloseItem);
    const engine::Size closeBox = closeItem->getBoundingBox().size;
    Vec2 closeAt{box.getMaxX(), box.getMaxY() - 0.5f * closeBox.height};
    // Where the popup nearly fills the width its corner is too near the right side for the
    // whole button: there the button comes in along the popup's top.
    closeAt.x =
        std::min(closeAt.x, _windowSize.width - GameViewHelper::kPopupEdgeGap - closeBox.width / 2);
    // On the popup's corner the button stands out above the popup, where on wide screens
    // the logo (scaled up with the screen's width) comes down to: there it slides down the
    // popup's right edge until it clears the logo, and stays on the popup.
    if (const engine::Node* logo = getChildByTag(kTagLogo)) {
        const engine::Rect logoBox = logo->getBoundingBox();
        const engine::Rect closeRect{closeAt.x - closeBox.width / 2,
                                     closeAt.y - closeBox.height / 2, closeBox.width,
                                     closeBox.height};
        if (closeRect.intersectsRect(logoBox)) {
            const float popupBottom =
                popup->getPositionY() -
                popup->getChildren().front()->getBoundingBox().size.height / 2;
            closeAt.y = std::max(logoBox.getMinY() - kCloseLogoGap - closeBox.height / 2,
                                 popupBottom + closeBox.height / 2);
        }
    }
    close->setPosition(closeAt);
    addChild(close, kTagHouseAdClose, kTagHouseAdClose);
}

void TitleLayer::removeHouseAdLayout() {
    NativeInterface::onSceneEnter(kScreenCodeTitle);
    removeChildByTag(kTagHouseAdInstall, true);
    for (int tag : {kTagHouseAdBlocker, kTagHouseAdPopup, kTagHouseAdClose}) {
        if (engine::Node* node = getChildByTag(tag)) node->removeAllChildrenWithCleanup(true);
    }
}

void TitleLayer::houseAdTouched(engine::Ref*) {
    NativeInterface::launchWebView("housead");
    runAction(
        engine::Sequence::create(engine::DelayTime::create(0.005f),
                                 engine::CallFunc::create([this] { removeHouseAdLayout(); })));
}

void TitleLayer::houseAdCloseTouched(engine::Ref*) {
    removeHouseAdLayout();
}
