#include "Scenes/GachaLayer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Native/NativeInterface.h"
#include "Utils/AnimateCreator.h"
#include "Utils/BallRoster.h"
#include "Utils/GameManager.h"
#include "Utils/GameViewHelper.h"
#include "Utils/IntFormat.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/ScreenSheet.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Blink.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Ease.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Rotate.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Layer.h"
#include "engine/core/Touch.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

using engine::Vec2;

namespace {

constexpr const char* kFont = "DozerTwo.ttf";
constexpr engine::Color4B kDarkText{26, 24, 23, 255};
constexpr const char* kCoinsChangedEvent = "event_custom_update_coins";
constexpr int kSceneCodeGacha = 6;

constexpr float kPriceFontSize = 13.0f;
constexpr float kCoinFontSize = 15.0f;
// The tap prompt blinks 4 times every 5 seconds.
constexpr float kPromptBlinkSeconds = 5.0f;
constexpr int kPromptBlinks = 4;
// The capsule halves wait this small inside the body before they drop out of it.
constexpr float kHalfRestScale = 0.25f;
// Least room between the reveal's caption and the header's buttons and plate, in points.
constexpr float kRowGap = 4.0f;
// Least room between the tap prompt and the screen's left edge, in points.
constexpr float kPromptEdgeGap = 4.0f;

GachaLayer::RandomSource& randomSource() {
    static GachaLayer::RandomSource source;
    return source;
}

uint32_t drawRandom() {
    const GachaLayer::RandomSource& source = randomSource();
    return source ? source() : engine::randomU32();
}

void playEffect(const char* file) {
    SoundManager::getInstance()->playSound(file, false, 1.0f, 0.0f, 1.0f);
}

/// A menu holding one button whose normal and pressed images are `frame`; the menu is
/// placed later, the item sits at the menu's origin.
engine::Menu* makeButtonMenu(const char* frame, engine::MenuCallback callback, float scale) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, std::move(callback));
    if (!item) return nullptr;
    item->setScale(scale);
    item->setPosition(Vec2{});
    engine::Menu* menu = engine::Menu::create(item);
    return menu;
}

/// The box of a one-item menu's button, in the menu's space.
engine::Size buttonBoxSize(const engine::Menu* menu) {
    return menu->getChildren().empty() ? engine::Size{}
                                       : menu->getChildren().front()->getBoundingBox().size;
}

/// The scale, at most 1, at which `box` shrunk about its centre keeps `kRowGap` from each of
/// `row` that shares its height; the boxes of `row` lie to either side of its centre.
float scaleToFitRow(const engine::Rect& box, const std::vector<engine::Rect>& row) {
    const float halfWidth = box.size.width / 2;
    if (halfWidth <= 0.0f) return 1.0f;
    float room = halfWidth;
    for (const engine::Rect& neighbour : row) {
        if (neighbour.getMaxY() <= box.getMinY() || neighbour.getMinY() >= box.getMaxY()) continue;
        if (neighbour.getMinX() >= box.getMidX())
            room = std::min(room, neighbour.getMinX() - box.getMidX() - kRowGap);
        else if (neighbour.getMaxX() <= box.getMidX())
            room = std::min(room, box.getMidX() - neighbour.getMaxX() - kRowGap);
    }
    // With no room at all the caption keeps its size rather than vanish.
    return room > 0.0f ? room / halfWidth : 1.0f;
}

}  // namespace

void GachaLayer::setRandomSource(RandomSource source) {
    randomSource() = std::move(source);
}

GachaLayer* GachaLayer::create() {
    auto* layer = new (std::nothrow) GachaLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool GachaLayer::init() {
    if (!engine::Node::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    setAnchorPoint({0.5f, 0.5f});

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        // Without its close button's picture, a tap anywhere closes the reveal; without the
        // back button's, a tap off the machine leaves the ready gacha.
        if (_revealShown && !getChildByTag(kTagCloseMenu)) {
            closeNewBallUiComponents();
            return;
        }
        if (_tapEnabled && !getChildByTag(kTagBackMenu) && !isOnMachine(touch->getLocation())) {
            close(nullptr);
            return;
        }
        checkTapOnBox(touch->getLocation());
    };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    // Every picture is optional: one that is missing has been named by the frame cache,
    // and the screen is built without it.
    buildHeader(visible);
    buildMachine(visible);
    buildReveal(visible);

    for (int tag :
         {kTagVeil, kTagGlow, kTagBall, kTagHalfA, kTagHalfB, kTagCloseMenu, kTagCaption}) {
        if (engine::Node* node = getChildByTag(tag)) node->setVisible(false);
    }
    _tapEnabled = true;
    checkShowComponent();
    return true;
}

// Background, back button, price plate and coin total.
void GachaLayer::buildHeader(const engine::Size& visible) {
    const float deviceScale = GameManager::getInstance()->getLandscapeDeviceScale();

    if (engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("gacha_back.png")) {
        background->setPosition(Vec2{visible.width / 2, visible.height / 2});
        addChild(background, kTagBackground, kTagBackground);
    }

    // The header's row: the back button's middle, or the top edge without its picture.
    float rowY = visible.height;
    float backHalfHeight = 0.0f;
    if (engine::Menu* back = makeButtonMenu(
            "gacha_btn_back.png", [this](engine::Ref* sender) { close(sender); }, deviceScale)) {
        const engine::Size backBox = buttonBoxSize(back);
        back->setPosition(Vec2{0.75f * backBox.width, visible.height - 0.75f * backBox.height});
        addChild(back, kTagBackMenu, kTagBackMenu);
        rowY = back->getPositionY();
        backHalfHeight = backBox.height / 2;
    }

    // The coin total sits on the price plate; without its picture, where the plate would be.
    engine::Rect plateRect{visible.width, rowY, 0, 0};
    if (engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("gacha_text_2.png")) {
        plate->setScale(deviceScale);
        const engine::Size plateBox = plate->getBoundingBox().size;
        plate->setPosition(Vec2{visible.width - 0.85f * plateBox.width,
                                rowY + backHalfHeight - plateBox.height / 2});
        addChild(plate, kTagPricePlate, kTagPricePlate);
        plateRect = plate->getBoundingBox();

        if (engine::Label* price =
                engine::Label::createWithTTF(std::to_string(GachaPrice), kFont, kPriceFontSize,
                                             engine::Size{}, engine::TextHAlignment::Left)) {
            price->setTextColor(kDarkText);
            price->setAnchorPoint({0.0f, 0.5f});
            const engine::Size plateContent = plate->getContentSize();
            price->setPosition(Vec2{0.38f * plateContent.width, 0.25f * plateContent.height});
            plate->addChild(price);
        }
    }

    _coinLabel = engine::Label::createWithTTF(
        std::to_string(GameManager::getInstance()->getTotalCoin()), kFont,
        kCoinFontSize * deviceScale, engine::Size{}, engine::TextHAlignment::Right);
    if (!_coinLabel) return;
    _coinLabel->setTextColor(kDarkText);
    _coinLabel->setAnchorPoint({1.0f, 0.5f});
    _coinLabel->setPosition(Vec2{plateRect.getMaxX() - 10.0f,
                                 plateRect.getMidY() + _coinLabel->getBoundingBox().size.height});
    addChild(_coinLabel, kTagCoinLabel, kTagCoinLabel);
}

// Body, handle and tap prompt.
void GachaLayer::buildMachine(const engine::Size& visible) {
    const Vec2 bodyAt{visible.width / 2, 0.55f * visible.height};
    engine::Rect bodyBox{bodyAt, engine::Size{}};
    if (engine::Sprite* body = engine::Sprite::createWithSpriteFrameName("gacha_body_1.png")) {
        body->setPosition(bodyAt);
        addChild(body, kTagBody, kTagBody);
        bodyBox = body->getBoundingBox();
    }

    if (engine::Sprite* handle = engine::Sprite::createWithSpriteFrameName("gacha_handle.png")) {
        handle->setPosition(Vec2{
            bodyBox.getMidX(), bodyBox.getMidY() - 0.765f * handle->getBoundingBox().size.height});
        addChild(handle, kTagHandle, kTagHandle);
    }

    if (engine::Sprite* prompt = engine::Sprite::createWithSpriteFrameName("gacha_text_1.png")) {
        // Three widths left of the body; on screens squarer than about 9 : 7 that is past
        // the left edge, so there the prompt keeps just inside it (the body is further right).
        const float width = prompt->getBoundingBox().size.width;
        const float x = std::max(bodyBox.getMinX() - 3.0f * width, kPromptEdgeGap + width / 2);
        prompt->setPosition(Vec2{x, bodyBox.getMidY()});
        addChild(prompt, kTagPrompt, kTagPrompt);
    }
}

// Veil, glow, ball, capsule halves, caption and the reveal's close button.
void GachaLayer::buildReveal(const engine::Size& visible) {
    const engine::Node* bodyNode = getChildByTag(kTagBody);
    const engine::Rect bodyBox =
        bodyNode ? bodyNode->getBoundingBox()
                 : engine::Rect{visible.width / 2, 0.55f * visible.height, 0, 0};
    const Vec2 bodyCentre{bodyBox.getMidX(), bodyBox.getMidY()};

    if (engine::LayerColor* veil = engine::LayerColor::create(engine::Color4B{255, 255, 255, 127},
                                                              visible.width, visible.height)) {
        veil->setPosition(Vec2{});
        addChild(veil, kTagVeil, kTagVeil);
    }

    if (engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName("gacha_effect.png")) {
        glow->setPosition(bodyCentre);
        addChild(glow, kTagGlow, kTagGlow);
    }

    // The halves drop from under the ball; without its picture, from the body's centre.
    engine::Rect ballBox{bodyCentre, engine::Size{}};
    if (engine::Sprite* ball = engine::Sprite::createWithSpriteFrameName("gacha_ball_1.png")) {
        ball->setPosition(bodyCentre);
        addChild(ball, kTagBall, kTagBall);
        ballBox = ball->getBoundingBox();
    }

    const struct {
        const char* frame;
        Vec2 anchor;
        int tag;
    } halves[] = {{"gacha_hit_1.png", {1.0f, 0.0f}, kTagHalfA},
                  {"gacha_hit_3.png", {0.0f, 0.0f}, kTagHalfB}};
    for (const auto& entry : halves) {
        engine::Sprite* half = engine::Sprite::createWithSpriteFrameName(entry.frame);
        if (!half) continue;
        half->setAnchorPoint(entry.anchor);
        half->setPosition(
            Vec2{ballBox.getMidX(), ballBox.getMinY() - half->getBoundingBox().size.height / 2});
        addChild(half, entry.tag, entry.tag);
    }

    if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("gacha_text_3.png")) {
        const auto* back = dynamic_cast<const engine::Menu*>(getChildByTag(kTagBackMenu));
        caption->setPosition(Vec2{visible.width / 2, back ? back->getPositionY() : visible.height});
        // The caption is centred, the back button and the coin plate keep to the corners: on a
        // screen closer to square than 16 : 9 they would meet, so the caption shrinks, and only
        // there, as far as it must.
        std::vector<engine::Rect> row;
        if (back) {
            const engine::Size box = buttonBoxSize(back);
            row.push_back({back->getPositionX() - box.width / 2,
                           back->getPositionY() - box.height / 2, box.width, box.height});
        }
        if (const engine::Node* plate = getChildByTag(kTagPricePlate))
            row.push_back(plate->getBoundingBox());
        if (_coinLabel) row.push_back(_coinLabel->getBoundingBox());
        caption->setScale(scaleToFitRow(caption->getBoundingBox(), row));
        addChild(caption, kTagCaption, kTagCaption);
    }

    const float deviceScale = GameManager::getInstance()->getLandscapeDeviceScale();
    engine::Menu* closeMenu = makeButtonMenu(
        "gacha_btn_close.png", [this](engine::Ref*) { closeNewBallUiComponents(); }, deviceScale);
    if (!closeMenu) return;
    const engine::Size closeBox = buttonBoxSize(closeMenu);
    closeMenu->setPosition(Vec2{visible.width - 0.65f * closeBox.width,
                                GameViewHelper::getAdHeight() + 0.65f * closeBox.height});
    addChild(closeMenu, kTagCloseMenu, kTagCloseMenu);
}

void GachaLayer::onEnter() {
    engine::Node::onEnter();
    NativeInterface::onSceneEnter(kSceneCodeGacha);
}

engine::Sprite* GachaLayer::spriteByTag(int tag) const {
    return dynamic_cast<engine::Sprite*>(getChildByTag(tag));
}

bool GachaLayer::isOnMachine(const Vec2& worldPoint) const {
    const engine::Node* body = getChildByTag(kTagBody);
    return body && body->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

void GachaLayer::checkShowComponent() {
    engine::Node* prompt = getChildByTag(kTagPrompt);
    if (!prompt) return;
    prompt->stopAllActions();
    if (GameManager::getInstance()->getTotalCoin() < GachaPrice) {
        prompt->setVisible(false);
        return;
    }
    prompt->setVisible(true);
    prompt->runAction(
        engine::RepeatForever::create(engine::Blink::create(kPromptBlinkSeconds, kPromptBlinks)));
}

void GachaLayer::showTextBlink(bool visible) {
    engine::Node* prompt = getChildByTag(kTagPrompt);
    if (!prompt) return;
    prompt->stopAllActions();
    prompt->setVisible(visible);
}

int GachaLayer::chooseCharacter() {
    static_assert(std::any_of(std::begin(BallRoster::kBalls), std::end(BallRoster::kBalls),
                              [](const Ball& ball) { return ball.kind != BallKind::Starter; }),
                  "the machine needs a ball to hand out");
    // Every ball but the starter can be drawn; the lists keep the roster's order.
    std::vector<int> prizes;
    std::vector<int> ordinary;
    std::vector<int> rare;
    GameManager* manager = GameManager::getInstance();
    for (const Ball& ball : BallRoster::kBalls) {
        if (ball.kind == BallKind::Starter) continue;
        prizes.push_back(ball.number);
        if (manager->isUnlockedCharacter(ball.number)) continue;
        (ball.kind == BallKind::Rare ? rare : ordinary).push_back(ball.number);
    }
    int id = prizes[drawRandom() % prizes.size()];

    // With nothing left to win, the uniform draw stands and the player wins a duplicate.
    if (!ordinary.empty() || !rare.empty()) {
        const uint32_t r = drawRandom();
        const std::vector<int>& pool = ordinary.empty() ? rare : ordinary;
        id = pool[r % pool.size()];
    }
    return id;
}

void GachaLayer::checkTapOnBox(const Vec2& worldPoint) {
    if (!_tapEnabled || !isOnMachine(worldPoint)) return;
    GameManager* manager = GameManager::getInstance();
    const int total = manager->getTotalCoin();
    if (total <= GachaPrice - 1) return;

    manager->setTotalCoins(total - GachaPrice);
    if (_coinLabel) _coinLabel->setString(std::to_string(total - GachaPrice));

    const int id = chooseCharacter();
    const bool rare = BallRoster::isRare(id);
    // The prize is stored and selected before anything plays, so leaving mid-animation
    // (or the application being killed) cannot lose it.
    manager->setUnlockCharacter(id, true);
    manager->setCurrentCharacter(id);

    showTextBlink(false);
    if (engine::Sprite* ball = spriteByTag(kTagBall))
        ball->setSpriteFrame(formatWithInt("gacha_ball_%d.png", id));
    if (engine::Sprite* halfA = spriteByTag(kTagHalfA))
        halfA->setSpriteFrame(rare ? "gacha_hit_2.png" : "gacha_hit_1.png");
    resetStage();
    _tapEnabled = false;

    playEffect("SE_GachaTurn.mp3");
    if (engine::Node* handle = getChildByTag(kTagHandle))
        handle->runAction(engine::RotateBy::create(0.25f, 90.0f));
    runDrawSequence();
}

void GachaLayer::resetStage() {
    _revealShown = false;
    engine::Node* body = getChildByTag(kTagBody);
    if (!body) return;
    const engine::Rect bodyBox = body->getBoundingBox();
    for (int tag : {kTagHalfA, kTagHalfB}) {
        engine::Node* half = getChildByTag(tag);
        if (!half) continue;
        // A half still moving would drift away from the place set here.
        half->stopAllActions();
        half->setScale(kHalfRestScale);
        half->setRotation(0.0f);
        half->setPosition(Vec2{bodyBox.getMidX(), bodyBox.getMidY()});
        half->setVisible(false);
    }
    if (engine::Node* glow = getChildByTag(kTagGlow)) glow->stopAllActions();
    for (int tag : {kTagBall, kTagGlow, kTagVeil, kTagCaption, kTagCloseMenu}) {
        if (engine::Node* node = getChildByTag(tag)) node->setVisible(false);
    }
}

// The scripted draw, as one sequence on the body; times in seconds from the tap:
// 0.5 roll (1.35), 1.85 drop (0.75), 2.75 rise and grow (0.75), 3.65 shake (1.05),
// 4.9 open (0.15), 5.05 reveal.
void GachaLayer::runDrawSequence() {
    engine::Node* body = getChildByTag(kTagBody);
    if (!body) return;  // no machine was there to tap
    const engine::Rect bodyBox = body->getBoundingBox();
    // Without the ball's picture the draw still runs to its end, which lets the screen go.
    const engine::Node* ball = getChildByTag(kTagBall);
    const float ballHeight = ball ? ball->getBoundingBox().size.height : 0.0f;

    // Where each half drops to and rises to, from the stage as prepared at the tap.
    struct HalfPath {
        int tag;
        Vec2 dropTo;
        Vec2 riseTo;
        float turnDegrees;
        float openDx;
    };
    // Half A opens to the left, half B to the right.
    const struct {
        int tag;
        float turnDegrees;
        float openDx;
    } opening[] = {{kTagHalfA, -45.0f, -15.0f}, {kTagHalfB, 45.0f, 15.0f}};
    std::vector<HalfPath> paths;
    for (const auto& open : opening) {
        engine::Node* half = getChildByTag(open.tag);
        if (!half) continue;
        const Vec2 at = half->getPosition();
        paths.push_back(
            {open.tag, Vec2{at.x, at.y - 2.69f * half->getBoundingBox().size.height},
             Vec2{bodyBox.getMidX(), bodyBox.getMidY() - half->getContentSize().height / 2},
             open.turnDegrees, open.openDx});
    }
    // Each step below looks its node up again: a child removed meanwhile is skipped.
    auto forEachHalf = [this, paths](const std::function<void(engine::Node*, const HalfPath&)>& f) {
        for (const HalfPath& path : paths) {
            if (engine::Node* half = getChildByTag(path.tag)) f(half, path);
        }
    };

    auto roll = engine::CallFunc::create([] { playEffect("SE_GachaRoll.mp3"); });
    auto shakeBody =
        engine::Repeat::create(AnimateCreator::createAnimate("gacha_body_%d.png", 1, 3, 0.15f), 3);
    auto drop = engine::CallFunc::create([forEachHalf] {
        forEachHalf([](engine::Node* half, const HalfPath& path) {
            half->setScale(0.2f);
            half->runAction(engine::Spawn::create(
                engine::EaseBounceOut::create(engine::MoveTo::create(0.75f, path.dropTo)),
                engine::Sequence::create(engine::DelayTime::create(0.75f * 0.75f),
                                         engine::Show::create())));
        });
    });
    auto rise = engine::CallFunc::create([forEachHalf] {
        forEachHalf([](engine::Node* half, const HalfPath& path) {
            half->runAction(engine::Spawn::create(engine::ScaleTo::create(0.75f, 1.0f),
                                                  engine::MoveTo::create(0.75f, path.riseTo)));
        });
    });
    auto shake = engine::CallFunc::create([forEachHalf] {
        forEachHalf([](engine::Node* half, const HalfPath&) {
            half->runAction(engine::Spawn::create(
                engine::Repeat::create(
                    engine::Sequence::create(engine::MoveBy::create(0.075f, Vec2{7, 0}),
                                             engine::MoveBy::create(0.075f, Vec2{-7, 0})),
                    7),
                engine::Repeat::create(
                    engine::Sequence::create(engine::MoveBy::create(0.075f, Vec2{0, 5}),
                                             engine::MoveBy::create(0.075f, Vec2{0, -5})),
                    7)));
        });
    });
    auto open = engine::CallFunc::create([this, forEachHalf, ballHeight] {
        if (engine::Node* shownBall = getChildByTag(kTagBall)) shownBall->setVisible(true);
        forEachHalf([ballHeight](engine::Node* half, const HalfPath& path) {
            engine::ActionInterval* turn = engine::RotateBy::create(0.15f, path.turnDegrees);
            // Half A eases its turn; half B turns evenly.
            if (path.tag == kTagHalfA) turn = engine::EaseSineIn::create(turn);
            half->runAction(engine::Spawn::create(
                turn, engine::MoveBy::create(0.15f, Vec2{path.openDx, -0.35f * ballHeight})));
        });
    });
    auto reveal = engine::CallFunc::create([this] {
        _revealShown = true;
        playEffect("SE_Item.mp3");
        if (engine::Node* veil = getChildByTag(kTagVeil)) veil->setVisible(true);
        if (engine::Node* glow = getChildByTag(kTagGlow)) {
            glow->setVisible(true);
            glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.0f, 360.0f)));
        }
        for (int tag : {kTagCaption, kTagCloseMenu}) {
            if (engine::Node* node = getChildByTag(tag)) node->setVisible(true);
        }
    });

    body->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), roll, shakeBody, drop, engine::DelayTime::create(0.9f),
        rise, engine::DelayTime::create(0.9f), shake, engine::DelayTime::create(1.25f), open,
        engine::DelayTime::create(0.15f), reveal, engine::CallFunc::create({})));
}

void GachaLayer::closeNewBallUiComponents() {
    playEffect("SE_Button.mp3");
    // A close before the reveal (not offered on screen) must not let the draw go on.
    if (engine::Node* body = getChildByTag(kTagBody)) body->stopAllActions();
    if (engine::Node* handle = getChildByTag(kTagHandle)) {
        handle->stopAllActions();
        handle->setRotation(0.0f);
    }
    resetStage();
    _tapEnabled = true;
    checkShowComponent();
}

void GachaLayer::close(engine::Ref* pressedButton) {
    if (!_tapEnabled) return;
    // No draw may start between here and the removal: its coins would miss the event.
    _tapEnabled = false;
    eventDispatcher()->dispatchCustomEvent(kCoinsChangedEvent);
    if (auto* item = dynamic_cast<engine::MenuItem*>(pressedButton)) item->setEnabled(false);
    playEffect("SE_Button.mp3");
    runAction(engine::RemoveSelf::create(true));
}
