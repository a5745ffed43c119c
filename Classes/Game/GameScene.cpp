/*
 * Carries one run of the game from its start card to the screen that follows, holding the score,
 * hearts, continues and HUD around a GameLayer that plays the course. Init builds the HUD and the
 * field, then an action shows the start card; gameStart clears it, starts the frame schedule and
 * opens scoring. A lost ball goes through decreaseOnceHeart to afterHeart, which either fades and
 * revives the player or, with no hearts left, lets decideContinue choose between the continue
 * popup and gameEnd. gameEnd waits briefly before gameClear records the score and leaves. HUD
 * parts are mostly found again by tag, so lookups may return null and callers check.
 */
#include "Game/GameScene.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "Game/GameLayer.h"
#include "Game/InputLayer.h"
#include "Native/NativeInterface.h"
#include "Scenes/PauseLayer.h"
#include "Utils/GameManager.h"
#include "Utils/GameViewHelper.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/TransitionFade.h"
#include "engine/io/UserDefault.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

namespace {
constexpr const char* kTag = "GameScene";
}  // namespace

namespace {

constexpr const char* kFont = "DozerTwo.ttf";
constexpr float kScoreFontSize = 16.0f;
constexpr float kUnitFontSize = 10.0f;
constexpr engine::Color4B kDarkText{26, 24, 23, 255};
constexpr engine::Color4B kUnitColor{80, 193, 39, 255};
constexpr engine::Color4B kCoinColor{0, 0, 0, 255};
constexpr engine::Color4B kCardDimmerColor{0, 0, 0, 128};
// Gap between the bottom of the score's box and the bottom of the unit label, in points at full
// scale; addScore multiplies it by the text's scale so both shrink together.
constexpr float kUnitLabelRaise = 1.25f;
/// The score frame's size in points in the game's art.
constexpr engine::Size kScoreFrameSize{260, 34};
constexpr float kResultFadeSeconds = 0.3f;
constexpr float kTitleFadeSeconds = 0.8f;
constexpr float kGameClearDelaySeconds = 0.5f;
constexpr float kSceneUpdateInterval = 1.0f / 60.0f;
// Names the callback that gameStart schedules.
constexpr const char* kSceneUpdateKey = "GameScene.update";

// A function-local static is built on first use, so setExitScenes can be called from any point of
// start-up. Until then the factory is empty, which callers must test before calling it.
GameScene::ResultSceneFactory& resultSceneFactory() {
    static GameScene::ResultSceneFactory factory;
    return factory;
}
GameScene::TitleSceneFactory& titleSceneFactory() {
    static GameScene::TitleSceneFactory factory;
    return factory;
}

// The cast makes the argument match %lld on platforms where int64_t is long. The longest 64-bit
// value takes 20 characters, so 32 leaves room for it and the terminator.
std::string formatScore(int64_t score) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(score));
    return text;
}

// A null scene is logged and nothing is replaced, so callers can pass the result of an unset or
// failing factory straight in. If the transition can't be created, the current scene likewise
// stays.
void replaceWithFade(engine::Scene* next, float seconds, const char* what) {
    if (!next) {
        QV_LOGW(kTag, "no %s screen to go to; the run stays on the play scene", what);
        return;
    }
    if (engine::TransitionFade* fade = engine::TransitionFade::create(seconds, next))
        engine::Director::getInstance()->replaceScene(fade);
}

}  // namespace

void GameScene::setExitScenes(ResultSceneFactory result, TitleSceneFactory title) {
    resultSceneFactory() = std::move(result);
    titleSceneFactory() = std::move(title);
}

// The nothrow allocation gives null instead of an exception, and the && keeps init from being
// called on that null.
GameScene* GameScene::createWithGameMode(GameMode mode) {
    auto* scene = new (std::nothrow) GameScene();
    return engine::createdOrNull(scene, scene && scene->initWithGameMode(mode));
}

// Returns false when the base scene or the field can't be made; missing HUD pictures or labels are
// tolerated. The run counters are set before buildHud and before the start card's action is
// queued.
bool GameScene::initWithGameMode(GameMode mode) {
    if (!Scene::init()) return false;
    _gameMode = mode;
    _score = 0;
    _isGameStart = false;
    _isGameOver = false;
    _heartsLeft = kHeartCount;
    _continuesUsed = 0;

    buildHud();
    // Width of a four-digit score at full size. addScore treats it as the room available and
    // shrinks longer texts to fit.
    _scoreWidth = engine::Label::measureTTF("9999", kFont, kScoreFontSize);

    GameLayer* field = GameLayer::create();
    if (!field) return false;
    addChild(field, kGameLayerTag, kGameLayerTag);

    // An action, not a direct call, so that the card shows from the scene's first frame.
    runAction(engine::Sequence::create(engine::CallFunc::create([this] { gameTapStart(); })));
    return true;
}

// Positions are fractions of the score frame's box f, so the labels follow the frame if its size
// differs from the fallback. With the fallback width of 260 the score's right edge is at -1 +
// 165.1 = 164.1 and the unit starts at 165.4, just over a point further right.
void GameScene::buildHud() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();

    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("main_back.png")) {
        back->setPosition(visible.width / 2, visible.height / 2);
        addChild(back, kBackgroundZOrder);
    }

    // Everything else is placed on the score frame; without its picture, on the box it
    // takes in the game's art.
    engine::Rect f{-1, visible.height + 1 - kScoreFrameSize.height, kScoreFrameSize.width,
                   kScoreFrameSize.height};
    // Anchored by its top left corner and pushed one point past the screen's left and top edges.
    // The fallback box describes the same place: at a visible height of 320 it spans 287 to 321.
    if (engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("main_score.png")) {
        frame->setAnchorPoint({0, 1});
        frame->setPosition(-1, visible.height + 1);
        addChild(frame, kScoreFrameTag, kScoreFrameTag);
        f = frame->getBoundingBox();
    }

    engine::Label* score =
        engine::Label::createWithTTF("0", kFont, kScoreFontSize, {}, engine::TextHAlignment::Right);
    if (score) {
        score->setTextColor(kDarkText);
        // The anchor on the right edge keeps that edge fixed while the number grows to the left or
        // is scaled down.
        score->setAnchorPoint({1, 0.5f});
        score->setPosition(f.getMinX() + 0.635f * f.size.width, f.getMidY());
        addChild(score, kScoreLabelTag, kScoreLabelTag);
    }
    engine::Label* unit =
        engine::Label::createWithTTF("m", kFont, kUnitFontSize, {}, engine::TextHAlignment::Left,
                                     engine::TextVAlignment::Bottom);
    if (unit) {
        unit->setTextColor(kUnitColor);
        unit->setAnchorPoint({0, 0});
        const float scoreMinY = score ? score->getBoundingBox().getMinY() : f.getMidY();
        unit->setPosition(f.getMinX() + 0.64f * f.size.width, scoreMinY + kUnitLabelRaise);
        addChild(unit, kUnitLabelTag, kUnitLabelTag);
    }
    char coins[16];
    // An int needs at most 11 characters with its sign, so 16 holds it with the terminator.
    std::snprintf(coins, sizeof coins, "%d", GameManager::getInstance()->getTotalCoin());
    engine::Label* coin = engine::Label::createWithTTF(coins, kFont, kScoreFontSize, {},
                                                       engine::TextHAlignment::Right);
    if (coin) {
        coin->setTextColor(kCoinColor);
        coin->setAnchorPoint({1, 0.5f});
        coin->setPosition(f.getMinX() + 0.35f * f.size.width, f.getMidY());
        addChild(coin, kCoinLabelTag, kCoinLabelTag);
    }

    // Hearts are stored left to right, and index _heartsLeft - 1 is the last one still lit. They
    // share one tag, so the vector is the way to reach a particular heart. A missing picture ends
    // the loop and leaves the vector shorter than kHeartCount, which decreaseOnceHeart and
    // reviveOnceHeart allow for by testing its size.
    for (int i = 0; i < kHeartCount; ++i) {
        engine::Sprite* heart = engine::Sprite::createWithSpriteFrameName("icon_heart_on.png");
        if (!heart) break;
        const engine::Size size = heart->getContentSize();
        heart->setPosition(
            f.getMinX() + 0.73f * f.size.width + 1.2f * i * size.height + size.width / 2,
            f.getMidY() + 2);
        addChild(heart, kHeartTag, kHeartTag);
        _heartSprites.push_back(heart);
    }

    // One image, greyed as a whole while pressed: a grey pressed image under the grey item
    // would be darkened twice.
    MenuItemSpriteFrame* pause = MenuItemSpriteFrame::create(
        "main_frame_pause.png", "", [this](engine::Ref* sender) { pauseTouched(sender); });
    if (pause) {
        pause->setSelectedColor(engine::Color3B::gray());
        engine::Menu* menu = engine::Menu::create(pause);
        const engine::Rect b = pause->getBoundingBox();
        // The item sits at the menu's origin, so the menu's position alone decides where the
        // button appears.
        pause->setPosition(0, 0);
        menu->setPosition(visible.width - 0.6f * b.size.width,
                          visible.height - 0.6f * b.size.height);
        // Pausing stays off until gameStart enables the menu; the start card is still up before
        // that.
        menu->setEnabled(false);
        addChild(menu, kPauseMenuTag, kPauseMenuTag);
    }
}

void GameScene::onEnter() {
    Scene::onEnter();
    NativeInterface::onSceneEnter(kPlayScreenCode);
    SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
}

// Gates the base update: frames count from gameStart until _isGameOver is set, so the half second
// between gameEnd and gameClear no longer advances it.
void GameScene::update(float dt) {
    if (_isGameStart && !_isGameOver) Scene::update(dt);
}

// ---- lookups ---------------------------------------------------------------------------

GameLayer* GameScene::getGameLayer() const {
    // Gives null when no child has the tag or the child is of another type.
    return dynamic_cast<GameLayer*>(getChildByTag(kGameLayerTag));
}
InputLayer* GameScene::getInputLayer() const {
    GameLayer* field = getGameLayer();
    return field ? field->getInputLayer() : nullptr;
}
engine::Label* GameScene::getScorePointerLabel() const {
    return dynamic_cast<engine::Label*>(getChildByTag(kUnitLabelTag));
}
engine::Label* GameScene::getScoreLabel() const {
    return dynamic_cast<engine::Label*>(getChildByTag(kScoreLabelTag));
}
engine::Menu* GameScene::getPauseMenu() const {
    return dynamic_cast<engine::Menu*>(getChildByTag(kPauseMenuTag));
}
void GameScene::setPauseMenuEnabled(bool enabled) const {
    if (engine::Menu* menu = getPauseMenu()) menu->setEnabled(enabled);
}
void GameScene::setInputTouchEnabled(bool enabled) const {
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(enabled);
}
void GameScene::playSound(const char* file) {
    SoundManager::getInstance()->playSound(file, false, 1.0f, 0.0f, 1.0f);
}

// ---- the run ---------------------------------------------------------------------------

void GameScene::gameTapStart() {
    // Builds three separate children, the dimmer, the card and the next mark, each with its own
    // tag so gameStart can remove them one by one. Without the card picture the mark is not added
    // either, as it is placed from the card's box.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (engine::LayerColor* dimmer =
            engine::LayerColor::create(kCardDimmerColor, window.width, window.height))
        addChild(dimmer, kCardDimmerTag, kCardDimmerTag);

    engine::Sprite* card = engine::Sprite::createWithSpriteFrameName("help_bg.png");
    if (!card) return;
    card->setScale(GameViewHelper::popupScale(card->getContentSize().width, window.width));
    card->setPosition(window.width / 2, window.height / 2);
    // Lifts the card when its lower edge would fall behind the ad. With an ad height of 50 and a
    // card 200 high, the centre moves to 150 and the lower edge lands exactly on 50.
    const float adHeight = GameViewHelper::getAdHeight();
    if (card->getBoundingBox().getMinY() < adHeight)
        card->setPositionY(adHeight + card->getBoundingBox().size.height / 2);
    addChild(card, kStartCardTag, kStartCardTag);

    if (engine::Sprite* next = engine::Sprite::createWithSpriteFrameName("help_btn_next.png")) {
        const engine::Rect c = card->getBoundingBox();
        next->setPosition(c.getMidX(), c.getMinY() + 0.75f * next->getBoundingBox().size.height);
        addChild(next, kNextMarkTag, kNextMarkTag);
    }
}

void GameScene::gameStart() {
    playSound("SE_Gamestart.mp3");
    // Each tag is tested first because gameTapStart may have left out any of the three when a
    // picture or layer was missing.
    for (int tag : {kNextMarkTag, kStartCardTag, kCardDimmerTag})
        if (getChildByTag(tag)) removeChildByTag(tag, true);
    schedule([this](float dt) { update(dt); }, kSceneUpdateInterval, kSceneUpdateKey);
    if (GameLayer* field = getGameLayer()) field->gameStart();
    setPauseMenuEnabled(true);
    // Set last: until here addScore ignores points and update passes nothing on, including while
    // the field's own gameStart runs.
    _isGameStart = true;
}

// Adds to the total even if the label is missing, then refits the label. Calls before gameStart
// are dropped.
void GameScene::addScore(int64_t n) {
    if (!_isGameStart) return;
    _score += n;
    engine::Label* score = getScoreLabel();
    if (!score) return;
    const std::string text = formatScore(_score);
    score->setString(text);

    // The label has just laid the text out at the score's font and size: its width is the
    // one a measure would give, without laying the text out a second time.
    float scale = 1.0f;
    const float width = score->getTextSize().width;
    // Shrinks but never enlarges: a text 60 wide against a room of 40 gets scale 0.67, while one
    // 20 wide stays at 1. The tests for zero avoid a division by zero and a scale of 0.
    if (width > 0.0f && _scoreWidth.width > 0.0f && _scoreWidth.width / width < 1.0f)
        scale = _scoreWidth.width / width;
    score->setScale(scale);
    if (engine::Label* unit = getScorePointerLabel()) {
        unit->setScale(scale);
        // The score's box is read after its scale is set, so the unit follows the lower edge of
        // the shrunken number.
        unit->setPositionY(score->getBoundingBox().getMinY() + kUnitLabelRaise * scale);
    }
}

// GameManager holds the total and the label shows a copy, so the new sum is written to both.
void GameScene::addCoin(int n) {
    auto* label = dynamic_cast<engine::Label*>(getChildByTag(kCoinLabelTag));
    if (!label) return;
    GameManager* coins = GameManager::getInstance();
    const int total = coins->getTotalCoin() + n;
    char text[16];
    std::snprintf(text, sizeof text, "%d", total);
    label->setString(text);
    coins->setTotalCoins(total);
}

// Takes one heart and starts its animation; what follows the loss is decided in afterHeart, once
// that animation is over.
void GameScene::decreaseOnceHeart() {
    // A lost ball with no heart showing has none to take (it cannot happen in a run, but
    // an index of -1 must never be read).
    if (_heartsLeft <= 0 || _heartsLeft > static_cast<int>(_heartSprites.size())) {
        if (_heartsLeft > 0) --_heartsLeft;
        afterHeart(nullptr);
        return;
    }
    // With three hearts left this is index 2, the rightmost lit heart.
    engine::Sprite* heart = _heartSprites[static_cast<size_t>(_heartsLeft - 1)];
    if (engine::Sprite* empty = engine::Sprite::createWithSpriteFrameName("icon_heart_off.png")) {
        empty->setPosition(heart->getPosition());
        addChild(empty, kEmptyHeartZOrder);
    }
    // One beat lasts 0.4 seconds and runs twice; with the fade and the delay, afterHeart is called
    // about 1.2 seconds after the loss.
    auto* beat = engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f),
                                          engine::ScaleTo::create(0.2f, 0.9f));
    heart->runAction(
        engine::Sequence::create(engine::Repeat::create(beat, 2), engine::FadeOut::create(0.2f),
                                 engine::DelayTime::create(0.2f),
                                 engine::CallFunc::create([this, heart] { afterHeart(heart); })));
    // The count drops at once rather than after the animation, so afterHeart already sees the new
    // number: losing the last heart gives 0 there and leads to decideContinue.
    --_heartsLeft;
}

void GameScene::afterHeart(engine::Sprite* heart) {
    // FadeOut left the heart transparent. Restoring the opacity and hiding it instead means
    // reviveOnceHeart can bring it back with setVisible alone.
    if (heart) {
        heart->setOpacity(255);
        heart->setVisible(false);
    }
    if (_heartsLeft <= 0) {
        decideContinue();
        return;
    }
    // One fade layer serves every revival; it stays in the scene, transparent.
    auto* fade = dynamic_cast<engine::LayerColor*>(getChildByTag(kReviveFadeTag));
    if (!fade) {
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        fade = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, visible.width,
                                          visible.height);
        if (!fade) return;
        fade->setPosition(0, 0);
        addChild(fade, kReviveFadeTag, kReviveFadeTag);
    }
    // Ends a fade that is still running, so its pending callback can't revive the player a second
    // time and two fades don't compete over the opacity.
    fade->stopAllActions();
    fade->setOpacity(0);
    // The player is revived at 0.75 seconds, when the layer is fully black, so the jump back is
    // not seen. The black holds for 0.2 seconds and clears in another 0.25.
    fade->runAction(
        engine::Sequence::create(engine::FadeIn::create(0.75f), engine::CallFunc::create([this] {
                                     if (GameLayer* field = getGameLayer()) field->revivePlayer();
                                 }),
                                 engine::DelayTime::create(0.2f), engine::FadeOut::create(0.25f)));
}

// The popup needs three things: a stored best score, a score no more than kContinueMargin below it
// (exactly that far below still counts), and no continue used yet. Otherwise the run ends.
void GameScene::decideContinue() {
    bool offer = true;
    const int64_t best = PrivateUserDefault::getNormalBestScore(1);
    if (best == 0) offer = false;
    if (_score < best - kContinueMargin) offer = false;
    if (_continuesUsed <= 0 && offer) {
        if (GameLayer* field = getGameLayer()) field->showPopupContinue();
    } else {
        gameEnd(false);
    }
}

// Relights the leftmost dark heart: from 0 hearts it shows index 0 and the count becomes 1. The
// continue is counted even when no heart can be added, which is what stops decideContinue from
// offering another.
void GameScene::reviveOnceHeart() {
    // Never above the three hearts shown.
    if (_heartsLeft >= static_cast<int>(_heartSprites.size()) || _heartsLeft < 0) {
        ++_continuesUsed;
        return;
    }
    _heartSprites[static_cast<size_t>(_heartsLeft)]->setVisible(true);
    ++_heartsLeft;
    ++_continuesUsed;
}

// The _isGameOver test makes repeated calls harmless, so gameClear is queued once. The delayed
// call is an action on this scene, and stopAllActions in titleTouched cancels it.
void GameScene::gameEnd(bool) {
    if (_isGameOver) return;
    _isGameOver = true;
    setPauseMenuEnabled(false);
    SoundManager::getInstance()->stopBackgroundMusic();
    runAction(engine::Sequence::create(engine::DelayTime::create(kGameClearDelaySeconds),
                                       engine::CallFunc::create([this] { gameClear(); })));
}

void GameScene::gameClear() {
    SoundManager::getInstance()->stopAllSound();
    unscheduleAllCallbacks();
    _isGameOver = true;
    setPauseMenuEnabled(false);
    setInputTouchEnabled(false);
    NativeInterface::rankingReportScore(_score, kRankingBoard);
    // Stored before the result scene is created, so a factory that reads the best scores finds
    // this run already among them.
    insertIntoRanking(_gameMode, _score);
    const ResultSceneFactory& result = resultSceneFactory();
    replaceWithFade(result ? result(_gameMode, _score) : nullptr, kResultFadeSeconds, "result");
}

// ---- pause -----------------------------------------------------------------------------

void GameScene::pauseTouched(engine::Ref*) {
    pauseGame(false);
}

void GameScene::pauseGame(bool flag) {
    playSound("SE_Button.mp3");
    PauseLayer* layer = nullptr;
    // The layer pointer stays null when a pause layer is already present; the steps below then run
    // without adding a second one.
    if (!getChildByTag(kPauseLayerTag)) {
        layer = PauseLayer::create(this, flag);
        // Paused without a menu, the run could never be resumed: it goes on instead.
        if (!layer) return;
    }
    NativeInterface::onSceneEnter(kPauseScreenCode);
    if (layer) addChild(layer, kPauseLayerTag, kPauseLayerTag);
    setPauseMenuEnabled(false);
    setInputTouchEnabled(false);
    engine::Director::getInstance()->pause();
    SoundManager::getInstance()->pauseBackgroundMusic();
}

// Reverses what pauseGame stopped: the director, the music, the pause button and the touch input.
// The pause layer itself is not removed here.
void GameScene::restartTouched() {
    playSound("SE_Button.mp3");
    engine::Director::getInstance()->resume();
    SoundManager::getInstance()->resumeBackgroundMusic();
    setPauseMenuEnabled(true);
    setInputTouchEnabled(true);
}

// Leaves the run without ranking its score. Stopping the actions first drops a gameClear that
// gameEnd may have queued, which would otherwise lead to the result screen, and setting
// _isGameOver turns a later gameEnd into a no-op.
void GameScene::titleTouched() {
    playSound("SE_Button.mp3");
    stopAllActions();
    unscheduleAllCallbacks();
    _isGameOver = true;
    // Undoes the pause from pauseGame before the fade to the title begins.
    engine::Director::getInstance()->resume();
    PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, true);
    const TitleSceneFactory& title = titleSceneFactory();
    replaceWithFade(title ? title() : nullptr, kTitleFadeSeconds, "title");
}

// ---- best scores -----------------------------------------------------------------------

int64_t GameScene::getBestPoint(GameMode mode, int rank) {
    switch (mode) {
        case GameMode::Normal:
            return PrivateUserDefault::getNormalBestScore(rank);
        case GameMode::Premium:
            return PrivateUserDefault::getPremiumBestScore(rank);
    }
    // Reached for a mode value outside the enum; 0 is also what decideContinue takes as no best
    // score.
    return 0;
}

void GameScene::setBestPoint(GameMode mode, int rank, int64_t score) {
    switch (mode) {
        case GameMode::Normal:
            PrivateUserDefault::setNormalBestScore(rank, score);
            return;
        case GameMode::Premium:
            PrivateUserDefault::setPremiumBestScore(rank, score);
            return;
    }
}

// Finds the first rank whose score is lower, moves the rest down and returns that rank, or 0 if
// nothing was beaten. With 500, 300, 100 in a table of three, 400 gives 500, 400, 300 and returns
// 2. An equal score ranks below the older one, so a score of 0 never enters over an empty 0 entry.
int GameScene::insertIntoRanking(GameMode mode, int64_t score) {
    for (int rank = 1; rank <= kRankCount; ++rank) {
        if (getBestPoint(mode, rank) >= score) continue;
        // Copies from the bottom up, so each entry is read before it is overwritten; going down
        // from rank would repeat one score through the rest of the table. The last entry drops
        // out.
        for (int lower = kRankCount; lower > rank; --lower)
            setBestPoint(mode, lower, getBestPoint(mode, lower - 1));
        setBestPoint(mode, rank, score);
        engine::UserDefault::getInstance()->flush();
        return rank;
    }
    return 0;
}
