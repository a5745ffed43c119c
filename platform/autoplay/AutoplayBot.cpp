/*
 * Chooses the touches for one frame from what is on screen. touchesFor waits until a scene has
 * settled, then hands it to onPlay, onTitle or onResult by its type; these add to _touches through
 * press or drawStroke, and the collected list is returned. Settling, the gap between presses,
 * looking away and the age of a plan are all differences of the frame number passed in, so it has
 * to rise by one per frame. sendToDirector is the way back, turning one touch into the matching
 * director call.
 */
#include "platform/autoplay/AutoplayBot.h"

#include "Game/ContinuePopup.h"
#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Game/Object/PlayerObject.h"
#include "Scenes/ClearLayer.h"
#include "Scenes/LoadingLayer.h"
#include "Scenes/PauseLayer.h"
#include "Scenes/TitleLayer.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "platform/autoplay/FieldModel.h"
#include "platform/autoplay/StrokePlanner.h"

namespace autoplay {
namespace {

// A null menu fails the first cast, so callers may pass a lookup that found nothing. A menu with
// several children gives null instead of a guess at which one is meant.
const engine::MenuItem* onlyItem(const engine::Node* menu) {
    if (!dynamic_cast<const engine::Menu*>(menu) || menu->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<const engine::MenuItem*>(menu->getChildren().front());
}

}  // namespace

void sendToDirector(TouchVerb verb, int id, float x, float y) {
    engine::Director* director = engine::Director::getInstance();
    switch (verb) {
        case TouchVerb::Down:
            director->handleTouchBegan(id, x, y);
            break;
        case TouchVerb::Move:
            director->handleTouchMoved(id, x, y);
            break;
        case TouchVerb::Up:
            director->handleTouchEnded(id, x, y);
            break;
        case TouchVerb::Cancel:
            director->handleTouchCancelled(id, x, y);
            break;
    }
}

std::vector<BotTouch> AutoplayBot::touchesFor(long long frame) {
    _touches.clear();
    _frame = frame;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Scene* running = director->getRunningScene();
    // Nothing is pressed while a screen comes or goes.
    if (!running || director->hasPendingScene() ||
        dynamic_cast<const engine::TransitionScene*>(running))
        return {};
    // A newly seen scene restarts the wait: first seen in frame 100, it gets its first answer in
    // frame 120.
    if (running != _scene) {
        _scene = running;
        _sceneSince = frame;
    }
    if (frame - _sceneSince < kSettleFrames) return {};

    if (const auto* play = dynamic_cast<const GameScene*>(running)) {
        onPlay(*play);
    } else if (const auto* title = dynamic_cast<const TitleLayer*>(running)) {
        onTitle(*title);
    } else {
        // Any other scene lands here; onResult does nothing unless it finds an enabled replay
        // button.
        onResult(*running);
    }
    return _touches;
}

// Checks from the topmost layer down and returns at the first one found, so the main menu is not
// pressed while something covers it.
void AutoplayBot::onTitle(const TitleLayer& title) {
    if (const engine::Node* overlay = title.getChildByTag(TitleLayer::kTagOverlay)) {
        // The loading screen's OK is pressed once the play scene is built; another overlay
        // (the gacha, the ball selection) is not the bot's.
        const auto* loading = dynamic_cast<const LoadingLayer*>(overlay);
        const MenuItemSpriteFrame* ok = loading ? loading->getOkButton() : nullptr;
        if (ok && ok->isEnabled()) press(ok);
        // Returns even when OK is not ready yet; a later frame tries again.
        return;
    }
    // A house advertisement the host asked for covers the menu: closed first (its emptied
    // menu stays behind once closed).
    const engine::Node* close = title.getChildByTag(TitleLayer::kTagHouseAdClose);
    if (close && !close->getChildren().empty()) {
        press(close->getChildren().front());
        return;
    }
    const engine::Node* menu = title.getChildByTag(TitleLayer::kTagMainMenu);
    if (menu && !menu->getChildren().empty()) press(menu->getChildren().front());  // start
}

// Popups come first, then the start card, then the ball. Each stage returns, so a stroke is never
// drawn while an earlier stage still applies.
void AutoplayBot::onPlay(const GameScene& play) {
    if (const auto* popup =
            dynamic_cast<const ContinuePopup*>(play.getChildByTag(GameScene::kContinuePopupTag))) {
        // The continue offer: no (the left button), so the run ends.
        const engine::Menu* buttons = popup->getButtons();
        if (popup->isVisible() && buttons && !buttons->getChildren().empty())
            press(buttons->getChildren().front());
        return;
    }
    if (const auto* pause =
            dynamic_cast<const PauseLayer*>(play.getChildByTag(GameScene::kPauseLayerTag))) {
        // Paused from outside (a window that lost focus): back to the run (the right button).
        const engine::Menu* menu = pause->getMenu();
        // The right button is taken by position, so a menu that does not hold exactly two children
        // is left alone.
        if (menu && menu->getChildrenCount() == 2) press(menu->getChildren().back());
        return;
    }
    const InputLayer* input = play.getInputLayer();
    if (!input) return;
    if (!input->getIsStarted()) {
        press(input);  // the start card goes with the first tap
        return;
    }
    const GameLayer* field = play.getGameLayer();
    const PlayerObject* ball = field ? field->getPlayer() : nullptr;
    if (play.getIsGameOver() || !ball || !ball->getIsAlive() || !input->isTouchEnabled()) return;

    if (_frame < _lookAwayUntil) return;
    // A ball still on its planned path needs no new look yet.
    const long long sincePlan = _frame - _planFrame;
    // _path[0] is where the ball should be one frame after planning, hence the minus one: a plan
    // made in frame 200 is compared with _path[2] in frame 203. The two bounds on sincePlan also
    // keep that index inside the path.
    if (field->isPlaying() && sincePlan >= 1 && sincePlan <= static_cast<long long>(_path.size()) &&
        sincePlan < _lookAgainAfter &&
        ball->getPosition().distance(_path[static_cast<size_t>(sincePlan - 1)]) <= kPathTolerance)
        return;

    const FieldModel model(*field);
    Plan plan = field->isPlaying() ? _planner.inFlight(model) : _planner.launch(model);
    _planFrame = _frame;
    _path = std::move(plan.path);
    _lookAgainAfter = plan.lookAgainAfter;
    // The top 24 bits of the draw divided by 2^24 give an exact float from 0 up to but not
    // including 1. With a skill of 0.75, a draw of 0.8 is a miss. At full skill no number is drawn
    // at all.
    if (plan.stroke && field->isPlaying() && _skill < 1.0f &&
        static_cast<float>(_slips.next() >> 8) / 16777216.0f >= _skill) {
        // Missed: the ball goes its own way while the bot looks elsewhere for a moment.
        _path.clear();
        // A miss in frame 300 keeps the bot idle through frame 311; with the path cleared, frame
        // 312 plans afresh.
        _lookAwayUntil = _frame + kLookAwayFrames;
        return;
    }
    if (plan.stroke) drawStroke(*field, plan.stroke->start, plan.stroke->end);
}

void AutoplayBot::onResult(const engine::Scene& scene) {
    const auto* result =
        dynamic_cast<const ClearLayer*>(scene.getChildByTag(ClearLayer::kResultNodeTag));
    const engine::MenuItem* replay =
        result ? onlyItem(result->getChildByTag(ClearLayer::kTagReplayMenu)) : nullptr;
    if (replay && replay->isEnabled()) press(replay);
}

// One timer serves all buttons: after a press in frame 150, a press of any node before frame 170
// is dropped, not queued, and callers simply ask again each frame. Down and up go out together on
// the same pixel.
void AutoplayBot::press(const engine::Node* node) {
    if (!node || _frame - _lastPress < kSettleFrames) return;
    const engine::Size size = node->getContentSize();
    const engine::Vec2 world = node->convertToWorldSpace({size.width / 2, size.height / 2});
    const engine::Vec2 pixel = engine::Director::getInstance()->convertWorldToFramePixels(world);
    _touches.push_back({TouchVerb::Down, pixel});
    _touches.push_back({TouchVerb::Up, pixel});
    _lastPress = _frame;
}

// The planner's points are in the field's own coordinates, so they go through world space to frame
// pixels. Strokes are not held back by the press timer.
void AutoplayBot::drawStroke(const engine::Node& field, const engine::Vec2& start,
                             const engine::Vec2& end) {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 from = director->convertWorldToFramePixels(field.convertToWorldSpace(start));
    const engine::Vec2 to = director->convertWorldToFramePixels(field.convertToWorldSpace(end));
    _touches.push_back({TouchVerb::Down, from});
    _touches.push_back({TouchVerb::Move, to});
    _touches.push_back({TouchVerb::Up, to});
}

}  // namespace autoplay
