/*
 * Lays out the result screen and handles its buttons. `initWithResult` stores the mode and score
 * and then builds everything once, with the buttons first because the score and heading are
 * measured from them. On entering, the screen reports itself to the host and starts listening for
 * the permission answer; after the transition it starts the music and counts the visit. Replay and
 * title replace the scene through a fade, while selection and gacha open as overlays whose changes
 * come back through the coins event. Sharing ends in `tweet`, with or without an image.
 */
#include "Scenes/ClearLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "Scenes/GachaLayer.h"
#include "Scenes/SelectCharacter.h"
#include "Scenes/TitleLayer.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/ScreenSheet.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/TransitionFade.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

using engine::Vec2;

namespace {

constexpr const char* kTag = "ClearLayer";
constexpr const char* kFont = "DozerTwo.ttf";
constexpr float kScoreFontSize = 49.0f;
constexpr float kUnitFontSize = kScoreFontSize / 2;
constexpr float kBankFontSize = 12.0f;
constexpr engine::Color4B kDarkText{26, 24, 23, 255};
constexpr engine::Color4B kCoinColor{0, 0, 0, 255};
constexpr const char* kButtonSound = "SE_Button.mp3";
constexpr const char* kResultMusic = "BGM_Result.mp3";
// The coin listener is registered under this name, so it must match the name the sender dispatches
// exactly.
constexpr const char* kCoinsChangedEvent = "event_custom_update_coins";
constexpr float kLeaveFadeSeconds = 0.8f;
// Points from the background picture's left edge to its scene (the ball on the hill), less
// a small margin: the screen always shows from there on.
constexpr float kBackgroundSceneLeft = 134.0f;
// The widest score shown at full size.
constexpr const char* kScoreWidthProbe = "9999";
// Least room between the heading and the top of the screen, in heading heights.
constexpr float kHeadingTopMargin = 0.25f;
constexpr const char* kShareScoreLead = "スコア:";
constexpr const char* kShareText = "指先だけでリフティング！！";
constexpr const char* kShareTags = "\n#クインドルバソル\n";

void playButtonSound() {
    SoundManager::getInstance()->playSound(kButtonSound, false, 1.0f, 0.0f, 1.0f);
}

MenuItemSpriteFrame* makeButton(const char* frame, engine::MenuCallback callback) {
    return MenuItemSpriteFrame::create(frame, frame, std::move(callback));
}

// Used by the buttons that leave the screen. The fade out lasts 0.8 s, and a second press of the
// same button in that time would build and start another scene. A sender that is null or not a
// menu item is ignored.
void disablePressed(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
}

}  // namespace

engine::Scene* ClearLayer::sceneWithResult(GameMode mode, int64_t score) {
    engine::Scene* scene = engine::Scene::create();
    ClearLayer* result = createWithResult(mode, score);
    if (!scene || !result) {
        QV_LOGE(kTag, "the result screen could not be built");
        return nullptr;
    }
    scene->addChild(result, kResultNodeTag, kResultNodeTag);
    return scene;
}

ClearLayer* ClearLayer::createWithResult(GameMode mode, int64_t score) {
    auto* result = new (std::nothrow) ClearLayer();
    // The `result &&` test keeps a failed allocation from being initialised; `createdOrNull` then
    // receives false together with the null pointer.
    return engine::createdOrNull(result, result && result->initWithResult(mode, score));
}

bool ClearLayer::initWithResult(GameMode mode, int64_t score) {
    if (!engine::Scene::init()) return false;
    _gameMode = mode;
    // Must come before the layout, because `buildScore` reads the score back when it creates the
    // label.
    setScorePoint(score);
    setContentSize(engine::Director::getInstance()->getWinSize());
    initLanscapeLayout();
    return true;
}

void ClearLayer::initLanscapeLayout() {
    eventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(kCoinsChangedEvent,
                                            [this](engine::EventCustom*) { updateCoinLabel(); }),
        this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("result_back.png")) {
        // Centred; but where the screen is too narrow for the picture's scene, the crop on its
        // left stops at the scene and the rest is taken on the right, where only sky lies
        // behind the score and the buttons.
        const float width = back->getBoundingBox().size.width;
        // For a picture 800 wide on a screen 600 wide, centring gives a left edge of -100, which
        // is kept. On a screen 500 wide it would give -150, so -134 is used instead: the picture's
        // centre moves to 266 and 166 points are cut on the right.
        const float left = std::max((visible.width - width) / 2, -kBackgroundSceneLeft);
        back->setPosition(Vec2{left + width / 2, visible.height / 2});
        addChild(back, kTagBackground, kTagBackground);
    }
    // Fills in `_titleBox`, `_replayBox` and `_replayAt`, which `buildScore` reads; calling them
    // the other way round would place the score from empty boxes.
    buildButtons(visible);
    buildScore(visible);
    buildBank(visible);
}

// The row of four buttons along the bottom right, the replay button above it, and the
// gacha button's badge while a draw is affordable.
void ClearLayer::buildButtons(const engine::Size& visible) {
    MenuItemSpriteFrame* title =
        makeButton("result_btn_title.png", [this](engine::Ref* sender) { titleTouched(sender); });
    MenuItemSpriteFrame* select =
        makeButton("result_btn_select.png", [this](engine::Ref* sender) { selectTouched(sender); });
    MenuItemSpriteFrame* gacha =
        makeButton("result_btn_gacha.png", [this](engine::Ref* sender) { gachaTouched(sender); });
    MenuItemSpriteFrame* share =
        makeButton("result_btn_share.png", [this](engine::Ref* sender) { twitterTouched(sender); });
    MenuItemSpriteFrame* replay =
        makeButton("result_btn_replay.png", [this](engine::Ref* sender) { retryTouched(sender); });
    if (title) _titleBox = title->getBoundingBox();
    if (replay) _replayBox = replay->getBoundingBox();
    const engine::Size t = _titleBox.size;

    // All distances scale with the title button. For a button of 60 by 40 on a screen 568 wide,
    // the row is placed at (418, 30) and the replay button at (418, 100). Four buttons of that
    // width with gaps of 9 span 267 points, so a row centred there ends 16.5 points from the right
    // edge.
    const Vec2 rowAt{visible.width - 2.5f * t.width, 0.75f * t.height};
    _replayAt = Vec2{rowAt.x, rowAt.y + 1.75f * t.height};
    if (engine::Menu* row = engine::Menu::create(title, select, gacha, share)) {
        row->alignItemsHorizontallyWithPadding(0.15f * t.width);
        row->setPosition(rowAt);
        addChild(row, kTagButtonRow, kTagButtonRow);
    }
    if (replay) {
        // The item sits at its menu's origin, so the menu's position alone decides where the
        // button stands, and `_replayAt` is that point.
        replay->setPosition(Vec2{});
        engine::Menu* menu = engine::Menu::create(replay);
        menu->setPosition(_replayAt);
        addChild(menu, kTagReplayMenu, kTagReplayMenu);
    }

    // The threshold is one less than the price, so a total equal to the price already passes this
    // test and gets the badge.
    if (!gacha || GameManager::getInstance()->getTotalCoin() <= kGachaAlertThreshold) return;
    _gachaAlert = engine::Sprite::createWithSpriteFrameName("result_icon_alert.png");
    if (!_gachaAlert) return;
    const engine::Size button = gacha->getContentSize();
    const engine::Size badge = _gachaAlert->getBoundingBox().size;
    // The badge is a child of the button, so this is in the button's own coordinates. Its centre
    // lies 0.4 of its size inside the top right corner, which lets a tenth of it stick out: on a
    // button 60 wide, a badge 20 wide is centred at 52 and ends at 62.
    _gachaAlert->setPosition(
        Vec2{button.width - 0.4f * badge.width, button.height - 0.4f * badge.height});
    gacha->addChild(_gachaAlert);
    // One pulse takes a second, half growing to 1.1 and half shrinking to 0.8, and repeats for as
    // long as the badge runs actions.
    _gachaAlert->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 0.8f))));
}

// The run's distance above the replay button, fitted to the width of four digits with its
// unit beside it, and the heading above both.
void ClearLayer::buildScore(const engine::Size& visible) {
    // The common bottom line of the score and its unit. With a title button 40 high and a replay
    // button 60 high, the replay centre is at 100 and this gives 100 + 30 + 28 = 158.
    const float base = _replayAt.y + _replayBox.size.height / 2 + 0.7f * _titleBox.size.height;

    _scoreLabel =
        engine::Label::createWithTTF(std::to_string(getScorePoint()), kFont, kScoreFontSize);
    // The unit and the heading are both placed from the score's box, so without the label neither
    // is built.
    if (!_scoreLabel) return;
    // Anchored at the middle of its bottom edge, so shrinking a long score below keeps it centred
    // over the replay button and standing on the same line.
    _scoreLabel->setAnchorPoint({0.5f, 0.0f});
    _scoreLabel->setPosition(Vec2{_replayAt.x, base - 3.5f});
    addChild(_scoreLabel, kTagScoreLabel, kTagScoreLabel);

    float scale = 1.0f;
    const float scoreWidth = _scoreLabel->getBoundingBox().size.width;
    if (engine::Label* probe =
            engine::Label::createWithTTF(kScoreWidthProbe, kFont, kScoreFontSize)) {
        const float probeWidth = probe->getBoundingBox().size.width;
        // Only ever shrinks. If four digits measure 100 points and the score 125, the scale
        // becomes 0.8; a narrower score stays at 1. The zero test guards the division.
        if (scoreWidth > 0.0f && probeWidth / scoreWidth < 1.0f) scale = probeWidth / scoreWidth;
    }
    _scoreLabel->setScale(scale);
    // Measured after scaling, so the unit starts at the right edge of the digits as drawn.
    const engine::Rect scoreBox = _scoreLabel->getBoundingBox();

    _scorePtLabel = engine::Label::createWithTTF("m", kFont, kUnitFontSize);
    if (_scorePtLabel) {
        _scorePtLabel->setAnchorPoint({0.0f, 0.0f});
        _scorePtLabel->setScale(scale);
        _scorePtLabel->setPosition(Vec2{scoreBox.getMaxX(), base});
        addChild(_scorePtLabel, kTagUnitLabel, kTagUnitLabel);
    }

    if (engine::Sprite* heading = engine::Sprite::createWithSpriteFrameName("result_text.png")) {
        const float height = heading->getBoundingBox().size.height;
        // The score font's line box reaches far above its digits, which would push the
        // heading past the top of the screen; it stays a quarter of its height inside.
        const float y = std::min(scoreBox.getMaxY() + 1.25f * height,
                                 visible.height - (0.5f + kHeadingTopMargin) * height);
        // The preferred height leaves three quarters of the heading's height free above the score
        // box. With a heading 40 high, a screen 320 high and a score box ending at 250, that would
        // be 300, but the limit of 290 wins.
        heading->setPosition(Vec2{_replayAt.x, y});
        addChild(heading, kTagHeading, kTagHeading);
    }
}

// The best score and the coin bank with its icon, in the top-right corner.
void ClearLayer::buildBank(const engine::Size& visible) {
    engine::Label* best = engine::Label::createWithTTF(
        "Best " + std::to_string(PrivateUserDefault::getNormalBestScore(1)), kFont, kBankFontSize,
        engine::Size{}, engine::TextHAlignment::Right);
    // The coin label is placed under this one and the icon beside the coins, so a label that fails
    // ends the chain here.
    if (!best) return;
    best->setTextColor(kDarkText);
    // Anchored on its right edge, the text grows to the left as digits are added and keeps its 2
    // points of margin.
    best->setAnchorPoint({1.0f, 0.5f});
    best->setPosition(
        Vec2{visible.width - 2.0f, visible.height - 1.2f * best->getBoundingBox().size.height});
    addChild(best, kTagBestLabel, kTagBestLabel);

    engine::Label* coins = engine::Label::createWithTTF(
        std::to_string(GameManager::getInstance()->getTotalCoin()), kFont, kBankFontSize,
        engine::Size{}, engine::TextHAlignment::Right);
    if (!coins) return;
    coins->setTextColor(kCoinColor);
    coins->setAnchorPoint({1.0f, 0.5f});
    coins->setPosition(Vec2{visible.width - 2.0f, best->getBoundingBox().getMinY() -
                                                      coins->getBoundingBox().size.height});
    addChild(coins, kTagCoinLabel, kTagCoinLabel);

    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("ending_icon_coin.png")) {
        icon->setAnchorPoint({1.0f, 0.5f});
        const engine::Rect coinBox = coins->getBoundingBox();
        icon->setPosition(Vec2{coinBox.getMinX() - 2.0f, coinBox.getMidY() + 1.0f});
        addChild(icon, kTagCoinIcon, kTagCoinIcon);
    }
}

void ClearLayer::onEnter() {
    engine::Scene::onEnter();
    NativeInterface::onSceneEnter(kScreenCode);
    eventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(NativeInterface::kEventPermissionsResultExternalStorage,
                                            [this](engine::EventCustom* event) {
                                                // An event without data is ignored and not taken as
                                                // a refusal. A real refusal carries false and still
                                                // shares, as text only.
                                                if (event->getUserData().isNull()) return;
                                                tweetWithPermission(event->getUserData().asBool());
                                            }),
        this);
}

void ClearLayer::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    SoundManager::getInstance()->playBackgroundMusic(kResultMusic, true);
    showInterstitialAd();
}

void ClearLayer::onExit() {
    // `onEnter` adds its permission listener on each entry; without this removal a second entry
    // would leave two, and one answer would share twice.
    eventDispatcher()->removeEventListenersForTarget(this);
    engine::Scene::onExit();
}

void ClearLayer::showInterstitialAd() {
    // A damaged file may hold the largest int; the counter stops there.
    const int stored = PrivateUserDefault::getPlayCount();
    // Compared before adding, because overflowing a signed int is undefined: 41 becomes 42, while
    // INT_MAX stays as it is.
    const int count = stored < INT_MAX ? stored + 1 : stored;
    PrivateUserDefault::setPlayCount(count);
    NativeInterface::reportFlurryWithGameCount(count);
    NativeInterface::showInterstitialAdWithCount(count);
}

void ClearLayer::updateCoinLabel() {
    // The overlays send the coins event as they close, so this also tells the host that the result
    // screen is showing again.
    NativeInterface::onSceneEnter(kScreenCode);
    const int total = GameManager::getInstance()->getTotalCoin();
    if (auto* coins = dynamic_cast<engine::Label*>(getChildByTag(kTagCoinLabel)))
        coins->setString(std::to_string(total));
    // The pointer is null when the total was too low for a badge at build time or its frame was
    // missing.
    if (total <= kGachaAlertThreshold && _gachaAlert) _gachaAlert->setVisible(false);
}

void ClearLayer::addOverlay(engine::Node* overlay) {
    // Lets callers pass the result of a `create` straight in; an overlay that could not be made
    // simply does not open.
    if (!overlay) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    overlay->setPosition(Vec2{visible.width / 2, visible.height / 2});
    // Its z-order of 22 is above all the screen's own elements, the highest of which is the button
    // row at 19.
    addChild(overlay, kTagOverlay, kTagOverlay);
}

void ClearLayer::titleTouched(engine::Ref* sender) {
    disablePressed(sender);
    SoundManager::getInstance()->stopBackgroundMusic();
    playButtonSound();
    NativeInterface::reportFlurryWithEvent("E_TITLE_BUTTON");
    NativeInterface::showInterstitialAdEveryTime();
    // Stored before the title scene is made, so the value is already in place for anything that
    // reads it during construction.
    PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, true);
    if (engine::Scene* title = TitleLayer::scene())
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(kLeaveFadeSeconds, title));
}

void ClearLayer::retryTouched(engine::Ref* sender) {
    disablePressed(sender);
    SoundManager::getInstance()->stopBackgroundMusic();
    playButtonSound();
    NativeInterface::reportFlurryWithEvent("E_RETRY_BUTTON");
    // A new run is always a normal one, whatever the finished run was.
    if (engine::Scene* play = GameScene::sceneWithGameMode(GameMode::Normal))
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(kLeaveFadeSeconds, play));
}

void ClearLayer::selectTouched(engine::Ref*) {
    NativeInterface::reportFlurryWithEvent("E_OTHER_BUTTON");
    playButtonSound();
    addOverlay(SelectCharacter::create());
}

void ClearLayer::gachaTouched(engine::Ref*) {
    playButtonSound();
    addOverlay(GachaLayer::create());
}

void ClearLayer::twitterTouched(engine::Ref*) {
    playButtonSound();
    NativeInterface::reportFlurryWithEvent("E_TWITTER");
    // A press on the share button shares text only; the image path is used only when the
    // permission event arrives with true.
    tweetWithPermission(false);
}

void ClearLayer::tweetWithPermission(bool granted) {
    // Even when granted, the path may still be empty, as it is until `setFilePath` is called, and
    // `tweet` then falls back to text.
    tweet(granted ? getFilePath() : std::string());
}

std::string ClearLayer::shareMessage(int64_t score) {
    char message[256];
    // A score of 123 gives "スコア:123m", then the text and the tag on lines of their own. The fixed
    // parts and the longest 64-bit number take about 100 bytes in UTF-8, well within the buffer;
    // longer texts would be cut by `snprintf`, possibly in the middle of a character.
    std::snprintf(message, sizeof message, "%s%lldm\n%s%s", kShareScoreLead,
                  static_cast<long long>(score), kShareText, kShareTags);
    return message;
}

void ClearLayer::tweet(const std::string& imagePath) {
    const std::string message = shareMessage(getScorePoint());
    if (imagePath.empty())
        NativeInterface::launchTwitterWithMessage(message);
    else
        NativeInterface::launchTwitterWithImage(message, imagePath);
}
