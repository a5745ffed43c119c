#include "Scenes/SelectCharacter.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "Native/NativeInterface.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/ScreenSheet.h"
#include "Utils/SoundManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Touch.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"

namespace {

constexpr const char* kBackgroundFrame = "gacha_back.png";
constexpr const char* kBackButtonFrame = "gacha_btn_back.png";
constexpr const char* kHeadingFrame = "select_text.png";
constexpr const char* kMarkerFrame = "select_choice.png";
constexpr const char* kCellFrame = "select_frame_1.png";
constexpr const char* kLockedCellFrame = "select_frame_2.png";
/// The button keeps its normal, pressed and disabled images at z 0 to 2.
constexpr int kBallZOrder = 3;
/// Least room, in points, between the back button and the cells when the grid has to move.
constexpr float kBackClearance = 4.0f;

void playButtonSound() {
    SoundManager::getInstance()->playSound(SelectCharacter::kButtonSound, false, 1.0f, 0.0f, 1.0f);
}

std::string ballFrameName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "main_ball_%d.png", id);
    return name;
}

}  // namespace

SelectCharacter* SelectCharacter::create() {
    auto* screen = new (std::nothrow) SelectCharacter();
    return engine::createdOrNull(screen, screen && screen->init());
}

bool SelectCharacter::init() {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Director::getInstance()->getVisibleSize());
    setAnchorPoint({0.5f, 0.5f});

    addTouchBlocker();
    addBackground();
    const float backMenuY = addBackButton();

    const engine::Size visible = getContentSize();
    if (engine::Sprite* heading = engine::Sprite::createWithSpriteFrameName(kHeadingFrame)) {
        heading->setPosition(visible.width / 2.0f, backMenuY);
        addChild(heading, kTagHeading, kTagHeading);
    }

    // Until a cell carries it (no current ball in range), the marker keeps this place.
    _choiceMarker = engine::Sprite::createWithSpriteFrameName(kMarkerFrame);
    if (_choiceMarker) {
        _choiceMarker->setRotation(kMarkerRotation);
        _choiceMarker->setAnchorPoint({0.65f, 0.05f});
        addChild(_choiceMarker, kTagChoiceMarker, kTagChoiceMarker);
    }

    addGrid();
    return true;
}

void SelectCharacter::addTouchBlocker() {
    // Claims every touch that reaches the screen, so nothing under the overlay reacts; the
    // screen's own menus are in front of it and are asked first.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Without the back button's picture, a tap off the grid leaves, so the player is never
    // stuck here.
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (getChildByTag(kTagBackMenu) || isOnGrid(touch->getLocation())) return;
        close(nullptr);
    };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool SelectCharacter::isOnGrid(const engine::Vec2& worldPoint) const {
    const engine::Node* grid = getChildByTag(kTagGridMenu);
    if (!grid) return false;
    // The grid menu sits at this node's origin, so the cells' boxes are in this node's space.
    const engine::Vec2 local = convertToNodeSpace(worldPoint);
    for (const engine::Node* cell : grid->getChildren())
        if (cell->getBoundingBox().containsPoint(local)) return true;
    return false;
}

void SelectCharacter::addBackground() {
    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName(kBackgroundFrame);
    if (!background) return;
    const engine::Size visible = getContentSize();
    background->setPosition(visible.width / 2.0f, visible.height / 2.0f);
    addChild(background, kTagBackground, kTagBackground);
}

float SelectCharacter::addBackButton() {
    const engine::Size visible = getContentSize();
    auto* button = MenuItemSpriteFrame::create(kBackButtonFrame, kBackButtonFrame,
                                               [this](engine::Ref* sender) { close(sender); });
    if (!button) return visible.height;

    button->setScale(GameManager::getInstance()->getLandscapeDeviceScale());
    const engine::Size box = button->getBoundingBox().size;
    engine::Menu* menu = engine::Menu::create(button);
    menu->setPosition(0.75f * box.width, visible.height - 0.65f * box.height);
    addChild(menu, kTagBackMenu, kTagBackMenu);
    return menu->getPositionY();
}

float SelectCharacter::dropBelowBackButton(float firstCellX, float gridTop, float cellWidth,
                                           float roomBelow) const {
    const auto* menu = dynamic_cast<const engine::Menu*>(getChildByTag(kTagBackMenu));
    const engine::Node* button =
        menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    if (!button) return 0.0f;
    // The button's box in this layer's space.
    const engine::Rect inMenu = button->getBoundingBox();
    const float left = menu->getPositionX() + inMenu.getMinX();
    const float right = menu->getPositionX() + inMenu.getMaxX();
    const float bottom = menu->getPositionY() + inMenu.getMinY();
    // The scaled cells outgrow the visible height on very wide screens; only there, and only
    // where the first column lies under the button, does the grid move down (into the room
    // below it, never off screen).
    const bool underButton =
        firstCellX - 0.5f * cellWidth < right && firstCellX + 0.5f * cellWidth > left;
    const float overlap = gridTop - (bottom - kBackClearance);
    if (!underButton || overlap <= 0.0f) return 0.0f;
    return std::min(overlap, std::max(roomBelow, 0.0f));
}

void SelectCharacter::addGrid() {
    engine::Menu* grid = engine::Menu::create();
    grid->setPosition(0.0f, 0.0f);
    addChild(grid, kTagGridMenu, kTagGridMenu);

    // The cell size comes from the frame itself; without it (named by the frame cache)
    // there is no grid to lay out.
    engine::Sprite* probe = engine::Sprite::createWithSpriteFrameName(kCellFrame);
    if (!probe) return;
    // Looked up once, so that a missing locked frame is one line and not one per cell.
    const std::string lockedFrame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kLockedCellFrame)
            ? kLockedCellFrame
            : "";

    GameManager* game = GameManager::getInstance();
    const float k = game->getLandscapeDeviceScale();
    const float cellWidth = probe->getContentSize().width * k;
    const float cellHeight = probe->getContentSize().height * k;
    const float gap = kCellGap * k;
    const engine::Size visible = getContentSize();
    // A row of cells and gaps centred on the middle; the two rows straddle it.
    const float halfRow = static_cast<float>(kGridColumns - 1) / 2.0f;
    const float x0 = visible.width / 2.0f - halfRow * cellWidth - halfRow * gap;
    const float y0 = visible.height / 2.0f + gap + 0.5f * cellHeight -
                     dropBelowBackButton(x0, visible.height / 2.0f + gap + cellHeight, cellWidth,
                                         visible.height / 2.0f - cellHeight);
    const int current = game->getCurrentCharacter();

    for (int i = 0; i < BallRoster::kCount; ++i) {
        const int id = BallRoster::kBalls[i].number;
        auto* cell =
            MenuItemSpriteFrame::create(kCellFrame, kCellFrame, lockedFrame,
                                        [this](engine::Ref* sender) { itemTouched(sender); });
        if (!cell) continue;
        cell->setTag(id);
        cell->setScale(k);
        cell->setPosition(x0 + static_cast<float>(i % kGridColumns) * (cellWidth + gap),
                          y0 - static_cast<float>(i / kGridColumns) * (cellHeight + gap));

        if (game->isUnlockedCharacter(id)) {
            if (engine::Sprite* ball =
                    engine::Sprite::createWithSpriteFrameName(ballFrameName(id))) {
                const engine::Size content = cell->getContentSize();
                ball->setPosition(content.width / 2.0f, content.height / 2.0f);
                // Above all three state images, so the ball stays in sight while pressed.
                cell->addChild(ball, kBallZOrder);
            }
        } else {
            // The locked frame shows untinted, whatever tint a button gives its disabled image.
            if (engine::Node* locked = cell->getDisabledImage()) {
                locked->setColor(engine::Color3B::white());
            }
            cell->setEnabled(false);
        }

        grid->addChild(cell);
        if (id == current) pointMarkerAt(*cell);
    }
}

void SelectCharacter::pointMarkerAt(const engine::Node& cell) {
    if (!_choiceMarker) return;
    // The grid menu sits at this node's origin, so the cell's box is in this node's space.
    const engine::Rect box = cell.getBoundingBox();
    _choiceMarker->setPosition(box.getMaxX(), box.getMinY());
}

void SelectCharacter::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    NativeInterface::onSceneEnter(kScreenCode);
}

void SelectCharacter::itemTouched(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    // Only the grid's own unlocked cells call this; anything else must not pick a ball.
    if (!cell || !BallRoster::isBall(cell->getTag()) ||
        !GameManager::getInstance()->isUnlockedCharacter(cell->getTag())) {
        return;
    }
    playButtonSound();
    const int id = cell->getTag();
    pointMarkerAt(*cell);
    GameManager::getInstance()->setCurrentCharacter(id);
}

void SelectCharacter::close(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItem*>(sender);
    // The screen is already closing: a second press (or tap) must not tell the screen below
    // twice.
    if (_leaving || (button && !button->isEnabled())) return;
    _leaving = true;
    if (button) button->setEnabled(false);
    playButtonSound();
    eventDispatcher()->dispatchCustomEvent(kEventUpdateCoins);
    runAction(engine::RemoveSelf::create(true));
}
