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
    IsAlive = true;
    speedP = engine::Vec2{};
    JumpSpeed = 0.0f;
    Gravity = kDefaultGravity;
    isForceChange = false;
    collisionForce = engine::Vec2{};
    prevCollisionForce = engine::Vec2{};
    CollisionRadius = 0.0f;
    isForceFrame = false;
    setScale(kPictureScale);
    return true;
}

GameLayer* PlayerObject::getGameLayer() const {
    return dynamic_cast<GameLayer*>(getParent());
}

void PlayerObject::update(float dt) {
    if (!IsAlive) return;
    // Read once: a force stored by a test inside this step waits for the next one.
    bool applyForce = false;
    if (isForceChange) {
        applyForce = true;
        isForceFrame = true;
        isForceChange = false;
    }
    GameLayer* field = getGameLayer();
    const float h = dt / kSubSteps;
    for (int i = 0; i < kSubSteps; ++i) {
        speedP.y += Gravity / kSubSteps;
        if (applyForce) speedP += collisionForce / kSubSteps;
        const engine::Vec2 d = speedP * h;
        setPosition(getPosition() + d);
        setRotation(getRotation() + d.x * kRollDegreesPerPoint);
        if (!field) continue;
        recordPosition(*field);
        if (!isForceFrame) {
            field->checkCollision();
            field->checkCollisionForPlayerWithBuffer();
        }
    }
    isForceFrame = false;
}

void PlayerObject::recordPosition(GameLayer& field) const {
    field.recordBallPosition(getPosition());
}
