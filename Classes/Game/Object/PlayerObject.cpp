/*
 * Builds the ball's sprite from the current character number and advances it once per update. The
 * field is looked up through the parent and receives each new position before it tests for
 * contact. Two flags hand a bounce over: one marks a waiting force, the other turns testing off
 * during the update that applies it.
 */
#include "Game/Object/PlayerObject.h"

#include <cstdio>
#include <new>

#include "Game/GameLayer.h"
#include "Utils/GameManager.h"

PlayerObject* PlayerObject::create() {
    auto* ball = new (std::nothrow) PlayerObject();
    return engine::createdOrNull(ball, ball && ball->init());
}

bool PlayerObject::init() {
    const int character = GameManager::getInstance()->getCurrentCharacter();
    char frameName[32];
    std::snprintf(frameName, sizeof frameName, "main_ball_%d.png", character);
    if (!initWithSpriteFrameName(frameName)) return false;
    _isAlive = true;
    _speedP = engine::Vec2{};
    _jumpSpeed = 0.0f;
    _gravity = kDefaultGravity;
    _isForceChange = false;
    _collisionForce = engine::Vec2{};
    _prevCollisionForce = engine::Vec2{};
    _collisionRadius = 0.0f;
    _isForceFrame = false;
    setScale(kPictureScale);
    return true;
}

GameLayer* PlayerObject::getGameLayer() const {
    return dynamic_cast<GameLayer*>(getParent());
}

void PlayerObject::update(float dt) {
    // Leaving here keeps a waiting force and its flag untouched, so they apply once the ball is
    // alive again.
    if (!_isAlive) return;
    // Read once: a force stored by a test inside this step waits for the next one.
    bool applyForce = false;
    if (_isForceChange) {
        applyForce = true;
        _isForceFrame = true;
        _isForceChange = false;
    }
    GameLayer* field = getGameLayer();
    const float h = dt / kSubSteps;
    for (int i = 0; i < kSubSteps; ++i) {
        // Velocity changes before position. From rest, a gravity of -3.5 gives a vertical speed of
        // about -3.5 after nine sub-steps, whatever dt is.
        _speedP.y += _gravity / kSubSteps;
        if (applyForce) _speedP += _collisionForce / kSubSteps;
        const engine::Vec2 d = _speedP * h;
        setPosition(getPosition() + d);
        setRotation(getRotation() + d.x * kRollDegreesPerPoint);
        if (!field) continue;
        recordPosition(*field);
        if (!_isForceFrame) {
            field->checkCollision();
            field->checkCollisionForPlayerWithBuffer();
        }
    }
    _isForceFrame = false;
}

void PlayerObject::recordPosition(GameLayer& field) const {
    field.recordBallPosition(getPosition());
}
