#pragma once
// An obstacle that loses the ball on contact: a path enemy shuttles a box between the first
// two points of its path, a circle enemy orbits a box around the centre of a ring image.
//
// The dangerous box is a sprite added to the enemy's parent (the play field), not to the
// enemy, so that its position and bounding box are already in play-field coordinates. The
// enemy node holds the decoration (path line and markers, or the ring) and does the movement
// arithmetic in its own space, mapping to and from the parent through its transform.
//
// Path points come from the level with y pointing down; a point p is placed in enemy space
// as (p.x, -p.y) everywhere.
//
// Use: create, set the type and the list point or name circle, position the enemy, add it
// to its parent, then `buildEnemy` (the box needs the parent). An enemy that could not build
// a box (a path of fewer than two points, a missing frame, no parent) never moves and its
// collision box touches nothing.

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/sprite/Sprite.h"

enum EnemyType : int {
    ENEMY_LINE = 0,    ///< slides back and forth along a drawn segment
    ENEMY_CIRCLE = 1,  ///< orbits the centre of a ring image
};

class EnemySprite : public engine::Node {
public:
    /// Tags and z-orders of the decoration inside the enemy.
    static constexpr int kLineTag = 0;
    static constexpr int kMarkerTag = 1;
    static constexpr int kRingTag = 2;
    static constexpr int kLineZOrder = 0;
    static constexpr int kMarkerZOrder = 1;
    static constexpr int kRingZOrder = -1;
    static constexpr float kBoxScale = 0.75f;
    /// Units per second (path) or degrees per second (circle) at speed factor 1.
    static constexpr float kBaseSpeed = 50.0f;
    /// A path enemy turns once its next position is this close to the end it heads for.
    static constexpr float kTurnDistance = 3.0f;
    /// The collision box is the box sprite's bounding box shrunk by this on every side.
    static constexpr float kCollisionInset = 7.5f;
    static constexpr float kStartAngleDegrees = 90.0f;

    /// A fresh enemy (path type, no points, speed factor 1); null on failure. Autoreleased.
    static EnemySprite* create();
    bool init() override;

    virtual bool getPauseMovement() const { return _pauseMovement; }
    /// While set, the per-frame update leaves the box where it is (the update stays scheduled).
    virtual void setPauseMovement(bool paused) { _pauseMovement = paused; }
    /// True while the per-frame update is scheduled.
    virtual bool getIsMoving() const { return _isMoving; }
    virtual void setIsMoving(bool moving) { _isMoving = moving; }
    virtual EnemyType getEnemyType() const { return _enemyType; }
    virtual void setEnemyType(EnemyType type) { _enemyType = type; }
    /// The path in level units, y pointing down.
    virtual std::vector<engine::Vec2> getListPoint() const { return _listPoint; }
    virtual void setListPoint(const std::vector<engine::Vec2>& points) { _listPoint = points; }
    virtual float getSpeedFactor() const { return _speedFactor; }
    /// A non-finite factor is refused with a log line (the factor stays as it was), so no
    /// NaN can reach the box's position.
    virtual void setSpeedFactor(float factor);
    /// Sprite-frame name of a circle enemy's ring.
    virtual std::string getNameCircle() const { return _nameCircle; }
    virtual void setNameCircle(const std::string& name) { _nameCircle = name; }
    /// Orbit radius of a circle enemy (set from the ring by `buildEnemy`).
    virtual float getRadius() const { return _radius; }
    virtual void setRadius(float value) { _radius = value; }

    /// Builds the decoration and the box from the fields. Building again replaces what an
    /// earlier build made.
    void buildEnemy();
    /// The box's bounding box shrunk by 7.5 units on every side, in the parent's space. A box
    /// smaller than 15 units shrinks to its centre point; without a box the rectangle lies
    /// far outside any play field.
    engine::Rect getCollisionBox() const;
    /// The collision box sprite (a child of the enemy's parent), or null before a build.
    engine::Sprite* getBox() const { return _box.get(); }
    /// Orbit centre of a circle enemy, in enemy space.
    const engine::Vec2& getCentre() const { return _centre; }
    /// Where a circle enemy's box is on its orbit, degrees clockwise from the top.
    float getAngle() const { return _angle; }
    /// The path point (0 or 1) a path enemy's box heads for.
    int getTargetIndex() const { return _targetIndex; }

    void startMove();
    /// Unschedules the update and puts the box back where a start begins.
    void stopMove();
    /// Shows or hides the enemy together with its box.
    void setVisibleEnemy(bool visible);

    /// One step of a path enemy; `dt` in seconds.
    void handleLineMove(float dt);
    /// One step of a circle enemy; `dt` in seconds.
    void handleCircleMove(float dt);

    void update(float dt) override;

protected:
    EnemySprite() = default;

private:
    void removeBuiltParts();
    void buildPath();
    void buildCircle();
    /// Adds the box sprite to the parent at `enemyPoint` (enemy space), if it can.
    void addBox(const engine::Vec2& enemyPoint);
    void placeBox(const engine::Vec2& enemyPoint);
    /// The path point `index` in enemy space.
    engine::Vec2 mirroredPoint(size_t index) const;
    engine::Vec2 orbitStart() const;

    EnemyType _enemyType = ENEMY_LINE;
    std::vector<engine::Vec2> _listPoint;
    float _speedFactor = 1.0f;
    std::string _nameCircle;
    float _radius = 0.0f;
    bool _isMoving = false;
    bool _pauseMovement = false;
    engine::Vec2 _centre;
    float _angle = kStartAngleDegrees;
    // Held as well as parented, so the enemy never points at a box its parent dropped.
    engine::RefPtr<engine::Sprite> _box;
    int _targetIndex = 1;
};
