/*
 * Touch callbacks are turned into two things here: the one call that starts the run, and a stream
 * of reports to the delegate. Each callback asks `isInGame` first, which needs both this layer's
 * own flag and the scene's state. During play the delegate gets the raw event first, then the
 * screen half, and for moves the displacement last.
 */
#include "Game/InputLayer.h"

#include <new>

#include "Game/GameScene.h"
#include "Game/TouchDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"

InputLayer* InputLayer::create() {
    auto* layer = new (std::nothrow) InputLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool InputLayer::init() {
    if (!Layer::init()) return false;
    setTouchMode(engine::TouchDispatchMode::OneByOne);
    setTouchEnabled(true);
    _isStarted = false;
    _touchStatus = TouchNone;
    _lastMovedPos = engine::Vec2{};
    _touchDelegate = nullptr;
    return true;
}

GameScene* InputLayer::getGameScene() const {
    const engine::Node* field = getParent();
    // The layer sits two levels below the scene, so the cast gives null under any other
    // grandparent.
    return field ? dynamic_cast<GameScene*>(field->getParent()) : nullptr;
}

bool InputLayer::isInGame() const {
    if (!_isStarted) return false;
    GameScene* scene = getGameScene();
    return scene && scene->getIsGameStart() && !scene->getIsGameOver();
}

void InputLayer::setTouchStatus(const engine::Vec2& pos, bool pressed) {
    TouchStatus status = TouchNone;
    if (pressed) {
        const float half = engine::Director::getInstance()->getWinSize().width / 2;
        status = pos.x <= half ? TouchLeft : TouchRight;
    }
    // Sent on every call, while `changeTouchStatus` below fires only when the value differs. With
    // a window 640 wide, x = 320 is left and 321 is right.
    if (_touchDelegate) _touchDelegate->setTouchStatus(status);
    if (status == _touchStatus) return;
    _touchStatus = status;
    if (_touchDelegate) _touchDelegate->changeTouchStatus(status);
}

void InputLayer::setTouchMoved(const engine::Vec2& pos) {
    engine::Vec2 delta;
    // A zero position stands for no earlier move: a first move to (100, 50) reports (0, 0), the
    // next to (110, 50) reports (10, 0).
    if (_lastMovedPos.length() != 0.0f) delta = pos - _lastMovedPos;
    _lastMovedPos = pos;
    if (_touchDelegate) _touchDelegate->changeTouchMoved(delta);
}

bool InputLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touch->getLocation();
    if (isInGame()) {
        if (_touchDelegate) _touchDelegate->touchBegan(p);
        setTouchStatus(p, true);
    }
    // Claimed in every state, so that the release of the same touch reaches the layer.
    return true;
}

void InputLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touch->getLocation();
    if (!isInGame()) return;
    if (_touchDelegate) _touchDelegate->touchMoved(p);
    setTouchStatus(p, true);
    setTouchMoved(p);
}

void InputLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = touch->getLocation();
    if (isInGame()) {
        if (_touchDelegate) _touchDelegate->touchEnded(p);
        setTouchStatus(p, false);
        return;
    }
    // Past this point a release can only start the run, so a release after the run is over must
    // stop here. Without a scene the flag stays false and a later release tries again.
    if (_isStarted) return;
    if (GameScene* scene = getGameScene()) {
        _isStarted = true;
        scene->gameStart();
    }
}
