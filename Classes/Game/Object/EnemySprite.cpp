#include "Game/Object/EnemySprite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/base/Log.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace {

constexpr const char* kTag = "EnemySprite";
constexpr const char* kBoxFrame = "main_box.png";
constexpr const char* kMarkerFrame = "main_maru.png";
constexpr const char* kLineFrame = "enemy_line.png";
// Degrees per radian and radians per degree, as the movement arithmetic uses them.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr double kRadiansPerDegree = 0.017453292;
constexpr float kFullTurnDegrees = 360.0f;

}  // namespace

EnemySprite* EnemySprite::create() {
    auto* enemy = new (std::nothrow) EnemySprite();
    return engine::createdOrNull(enemy, enemy && enemy->init());
}

bool EnemySprite::init() {
    if (!engine::Node::init()) return false;
    _angle = kStartAngleDegrees;
    _isMoving = false;
    _pauseMovement = false;
    return true;
}

void EnemySprite::setSpeedFactor(float factor) {
    if (!std::isfinite(factor)) {
        QV_LOGW(kTag, "speed factor %f refused, keeping %f", static_cast<double>(factor),
                static_cast<double>(_speedFactor));
        return;
    }
    _speedFactor = factor;
}

engine::Vec2 EnemySprite::mirroredPoint(size_t index) const {
    const engine::Vec2& p = _listPoint[index];
    return {p.x, -p.y};
}

engine::Vec2 EnemySprite::orbitStart() const {
    return _centre + engine::Vec2{_radius, 0.0f};
}

void EnemySprite::removeBuiltParts() {
    for (int tag : {kLineTag, kMarkerTag, kRingTag}) {
        while (engine::Node* part = getChildByTag(tag)) removeChild(part);
    }
    if (_box) {
        _box->removeFromParent();
        _box.reset();
    }
}

void EnemySprite::buildEnemy() {
    removeBuiltParts();
    switch (_enemyType) {
        case ENEMY_LINE:
            buildPath();
            break;
        case ENEMY_CIRCLE:
            buildCircle();
            break;
        default:
            QV_LOGW(kTag, "unknown enemy type %d, nothing built", static_cast<int>(_enemyType));
            break;
    }
}

void EnemySprite::buildPath() {
    if (_listPoint.size() < 2) {
        QV_LOGW(kTag, "a path enemy needs 2 points, has %zu; nothing built", _listPoint.size());
        return;
    }
    for (size_t i = 0; i < _listPoint.size(); ++i) {
        if (engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(kMarkerFrame)) {
            marker->setPosition(mirroredPoint(i));
            addChild(marker, kMarkerZOrder, kMarkerTag);
        }
    }

    // Only the first two points are joined; the rest carry markers alone.
    const engine::Vec2 p0 = _listPoint[0];
    const engine::Vec2 p1 = _listPoint[1];
    if (engine::Sprite* line = engine::Sprite::createWithSpriteFrameName(kLineFrame)) {
        line->setAnchorPoint({0.0f, 0.5f});
        line->setPosition(mirroredPoint(0));
        const float width = line->getContentSize().width;
        line->setScaleX(width > 0.0f ? (p1 - p0).length() / width : 0.0f);
        // Taken in the level's y-down space, the angle is already clockwise in ours.
        line->setRotation(std::atan2(p1.y - p0.y, p1.x - p0.x) * kDegreesPerRadian);
        addChild(line, kLineZOrder, kLineTag);
    }

    addBox(mirroredPoint(0));
}

void EnemySprite::buildCircle() {
    engine::SpriteFrame* ringFrame =
        engine::SpriteFrameCache::getInstance()->findSpriteFrame(_nameCircle);
    engine::Sprite* ring = ringFrame ? engine::Sprite::createWithSpriteFrame(ringFrame) : nullptr;
    if (!ring) {
        QV_LOGW(kTag, "circle enemy without a ring frame \"%s\"; nothing built",
                _nameCircle.c_str());
        return;
    }
    ring->setAnchorPoint({0.0f, 0.0f});
    ring->setPosition({0.0f, 0.0f});
    addChild(ring, kRingZOrder, kRingTag);

    _radius = ring->getContentSize().width / 2.0f;
    const engine::Rect ringBox = ring->getBoundingBox();
    _centre = {ringBox.getMidX(), ringBox.getMidY()};
    addBox(orbitStart());
}

void EnemySprite::addBox(const engine::Vec2& enemyPoint) {
    engine::Node* parent = getParent();
    // The level loader adds every enemy to the play field before building it.
    if (!QV_ASSERT(parent != nullptr,
                   "EnemySprite: built before it has a parent; no collision box"))
        return;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(kBoxFrame);
    if (!sprite) return;  // the frame cache logged the missing name
    sprite->setScale(kBoxScale);
    sprite->setPosition(getNodeToParentTransform().apply(enemyPoint));
    // A rebuild of a hidden enemy must not bring its box back into view.
    sprite->setVisible(isVisible());
    parent->addChild(sprite, getLocalZOrder());
    _box = sprite;
}

void EnemySprite::placeBox(const engine::Vec2& enemyPoint) {
    _box->setPosition(getNodeToParentTransform().apply(enemyPoint));
}

engine::Rect EnemySprite::getCollisionBox() const {
    if (!_box) {
        // Farther left and lower than anything finite: it intersects no real rectangle.
        const float far = std::numeric_limits<float>::lowest();
        return {far, far, 0.0f, 0.0f};
    }
    const engine::Rect bounds = _box->getBoundingBox();
    const float width = std::max(0.0f, bounds.size.width - 2.0f * kCollisionInset);
    const float height = std::max(0.0f, bounds.size.height - 2.0f * kCollisionInset);
    // A box too small to shrink keeps its centre rather than turning inside out.
    return {bounds.getMidX() - width / 2.0f, bounds.getMidY() - height / 2.0f, width, height};
}

void EnemySprite::startMove() {
    _isMoving = true;
    if (_enemyType == ENEMY_LINE) _targetIndex = 1;
    scheduleUpdate();
}

void EnemySprite::stopMove() {
    _isMoving = false;
    unscheduleUpdate();
    if (_enemyType == ENEMY_LINE) {
        _targetIndex = 1;
        if (_box && !_listPoint.empty()) placeBox(mirroredPoint(0));
    } else if (_enemyType == ENEMY_CIRCLE) {
        _angle = kStartAngleDegrees;
        if (_box) placeBox(orbitStart());
    }
}

void EnemySprite::setVisibleEnemy(bool visible) {
    setVisible(visible);
    if (_box) _box->setVisible(visible);
}

void EnemySprite::handleLineMove(float dt) {
    // The path may have been replaced with a shorter one after the build.
    if (!_box || _listPoint.size() < 2) return;
    // Direction comes from the target, so only the factor's size counts: a negative one
    // would drive the box away from both ends for ever.
    const float speed = std::fabs(_speedFactor) * kBaseSpeed;
    const engine::Vec2 target = mirroredPoint(static_cast<size_t>(_targetIndex));
    const engine::Vec2 current = getParentToNodeTransform().apply(_box->getPosition());
    const engine::Vec2 next = current + (target - current).getNormalized() * (speed * dt);
    // The box is not snapped to the end: it turns from wherever it is.
    if (next.distance(target) <= kTurnDistance) _targetIndex = _targetIndex == 1 ? 0 : 1;
    placeBox(next);
}

void EnemySprite::handleCircleMove(float dt) {
    if (!_box) return;
    // Kept within one turn so the angle never loses precision on a long run.
    _angle = std::fmod(_angle + _speedFactor * kBaseSpeed * dt, kFullTurnDegrees);
    const double radians = static_cast<double>(_angle) * kRadiansPerDegree;
    const auto x = static_cast<float>(static_cast<double>(_centre.x) +
                                      std::sin(radians) * static_cast<double>(_radius));
    const auto y = static_cast<float>(static_cast<double>(_centre.y) +
                                      std::cos(radians) * static_cast<double>(_radius));
    placeBox({x, y});
}

void EnemySprite::update(float dt) {
    if (_pauseMovement) return;
    if (_enemyType == ENEMY_LINE) {
        handleLineMove(dt);
    } else if (_enemyType == ENEMY_CIRCLE) {
        handleCircleMove(dt);
    }
}
