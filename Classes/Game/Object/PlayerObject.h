#pragma once
// The ball. It shows the chosen character's picture at half size, falls under a gravity
// applied per frame (not per second), moves by its velocity and rolls 2.5 degrees per point
// of horizontal travel. It tests no collision itself: its motion step, called by the play
// field once per frame, splits the frame into nine sub-steps and after each one lets the
// play field test the ball against the jump stroke and the buffer lines; the play field
// answers by changing the ball's velocity and bounce force.
//
// A bounce takes two frames: the contact frame stores the force (`collisionForce` with
// `isForceChange`), and the next motion step adds it in nine equal parts between the
// gravity parts, running no collision test in that frame so that the same stroke cannot
// catch the ball twice.

#include "engine/base/Math.h"
#include "engine/sprite/Sprite.h"

class GameLayer;

class PlayerObject : public engine::Sprite {
public:
    static constexpr int kSubSteps = 9;
    static constexpr float kDefaultGravity = -3.5f;
    /// Degrees of roll per point of horizontal travel (clockwise when moving right).
    static constexpr float kRollDegreesPerPoint = 2.5f;
    static constexpr float kPictureScale = 0.5f;
    /// Position histories are trimmed by dropping their oldest entries once above a limit.
    static constexpr size_t kFirstHistoryLimit = 99;
    static constexpr size_t kFirstHistoryDrop = 10;
    static constexpr size_t kSecondHistoryLimit = 199;
    static constexpr size_t kSecondHistoryDrop = 20;
    static constexpr size_t kThirdHistoryLimit = 99;
    static constexpr size_t kThirdHistoryDrop = 10;

    /// The ball of the chosen character ("main_ball_%d.png"); null (logged) when that frame
    /// is missing. Autoreleased.
    static PlayerObject* create();
    bool init() override;

    /// The motion step for a frame of `dt` seconds; nothing while the ball is not alive.
    void update(float dt) override;
    /// The parent when it is the play field, else null (the ball then moves on its own,
    /// recording and testing nothing).
    GameLayer* getGameLayer() const;
    /// Called when the first stroke of a run is finished; the ball needs nothing then.
    void startRotate() {}

    virtual bool getIsAlive() const { return _isAlive; }
    virtual void setIsAlive(bool alive) { _isAlive = alive; }
    /// Velocity in points per second, y up.
    virtual engine::Vec2 getspeedP() const { return _speedP; }
    virtual void setspeedP(const engine::Vec2& speed) { _speedP = speed; }
    /// Stored only; nothing in the ball reads it.
    virtual float getJumpSpeed() const { return _jumpSpeed; }
    virtual void setJumpSpeed(float speed) { _jumpSpeed = speed; }
    /// Change of the vertical velocity per motion step (negative is down).
    virtual float getGravity() const { return _gravity; }
    virtual void setGravity(float gravity) { _gravity = gravity; }
    /// Set by the collision code when it stored a new `collisionForce`.
    virtual bool getisForceChange() const { return _isForceChange; }
    virtual void setisForceChange(bool changed) { _isForceChange = changed; }
    /// The bounce velocity the next motion step adds to `speedP`.
    virtual engine::Vec2 getcollisionForce() const { return _collisionForce; }
    virtual void setcollisionForce(const engine::Vec2& force) { _collisionForce = force; }
    virtual engine::Vec2 getprevCollisionForce() const { return _prevCollisionForce; }
    virtual void setprevCollisionForce(const engine::Vec2& force) { _prevCollisionForce = force; }
    /// Stored only; nothing in the ball reads it.
    virtual float getCollisionRadius() const { return _collisionRadius; }
    virtual void setCollisionRadius(float radius) { _collisionRadius = radius; }

protected:
    PlayerObject() = default;

private:
    void recordPosition(GameLayer& field) const;

    bool _isAlive = true;
    engine::Vec2 _speedP;
    float _jumpSpeed = 0.0f;
    float _gravity = kDefaultGravity;
    bool _isForceChange = false;
    engine::Vec2 _collisionForce;
    engine::Vec2 _prevCollisionForce;
    float _collisionRadius = 0.0f;
    // True only inside a motion step that applies a new bounce force.
    bool _isForceFrame = false;
};
