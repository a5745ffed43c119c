/*
 * Takes a snapshot of the play field around the ball and answers questions about it for predicted
 * ball positions. The constructor copies the ball's state first, since the readers keep what lies
 * within a window around its x. Wall and buffer polylines become segments filed by x in grids, so
 * that a query tests just the few near its position. Enemy boxes are predicted on demand and kept
 * in each track for later queries. Contact queries combine walls, buffers and enemies, while
 * corridor heights come from a second wall grid without the start line.
 */
#include "platform/autoplay/FieldModel.h"

#include <algorithm>
#include <cmath>

#include "Game/GameLayer.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PlayerObject.h"
#include "engine/core/Director.h"
#include "engine/sprite/Sprite.h"

namespace autoplay {
namespace {

using engine::Rect;
using engine::Vec2;

// What is read around the ball: enough for the longest prediction (150 frames at the
// fastest bounce covers under 400 points).
constexpr float kReadBehind = 300.0f;
constexpr float kReadAhead = 900.0f;
// With the 1200 points read from behind to ahead, this width gives 38 columns plus the spare one
// that build adds.
constexpr float kCellWidth = 32.0f;
// Segments are filed in every cell within this of them: a box half plus the clearance
// that still counts.
constexpr float kCellMargin = 48.0f;
// Enemies count from farther away: they move, and a plan is only as good as its timing.
constexpr float kEnemyNear = 90.0f;
constexpr float kWallInset = 3.0f;          // a wall ends the ball within half its box less this
constexpr float kBufferReachShare = 0.96f;  // of the box half (0.48 of its width)
constexpr float kCoinReachShare = 1.3f;     // of the box half (0.65 of its width)
constexpr float kViewMargin = 6.0f;
constexpr float kEnemyBaseSpeed = EnemySprite::kBaseSpeed;
constexpr float kEnemyTurnDistance = EnemySprite::kTurnDistance;
// A coin at any lower opacity is left out, so one that is fading no longer attracts the ball.
constexpr unsigned char kCoinAvailable = 255;

// Projects the point on the segment's line and clamps the result to the ends, so beyond an end the
// distance is to that end point. A segment of zero length would divide by zero; it is treated as
// its first point.
float distanceToSegment(const Vec2& p, const Segment& s) {
    const Vec2 d = s.b - s.a;
    const float lengthSquared = d.dot(d);
    float t = lengthSquared > 0.0f ? (p - s.a).dot(d) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return p.distance(s.a + d * t);
}

/// Gap between two boxes; negative when they overlap.
float gapBetween(const Rect& a, const Rect& b) {
    // Signed separation on each axis: positive when the boxes are apart on that axis, negative by
    // the depth of overlap otherwise.
    const float gx = std::max(a.getMinX() - b.getMaxX(), b.getMinX() - a.getMaxX());
    const float gy = std::max(a.getMinY() - b.getMaxY(), b.getMinY() - a.getMaxY());
    // The larger value is the shallower overlap: -4 across and -10 up give -4. Boxes that just
    // touch give 0, which contactAt counts as a hit.
    if (gx <= 0.0f && gy <= 0.0f) return std::max(gx, gy);
    // An axis on which the boxes overlap adds nothing, so gaps of 3 and -8 give 3, while 3 and 4
    // give the corner distance 5.
    return std::hypot(std::max(gx, 0.0f), std::max(gy, 0.0f));
}

void addPolyline(std::vector<Segment>& out, const std::vector<Vec2>& points, float fromX,
                 float toX) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Segment s{points[i], points[i + 1]};
        // Drops a segment just when it lies wholly on one side of the window. A long one that
        // spans the window with both ends outside must stay, as it still bounds the ball.
        if (std::max(s.a.x, s.b.x) < fromX || std::min(s.a.x, s.b.x) > toX) continue;
        out.push_back(s);
    }
}

}  // namespace

// Files the index of each segment under the columns it covers, widened by the margin. The segments
// must be in place before this runs, and adding more later needs another build, because a query
// sees just what was filed.
void FieldModel::SegmentGrid::build(float fromX, float toX, float margin) {
    originX = fromX;
    // The extra column gives x equal to toX a cell of its own when the width is an exact multiple
    // of the cell width.
    cells.assign(static_cast<size_t>(std::ceil((toX - fromX) / kCellWidth)) + 1, {});
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        // Example with a margin of 48: a segment from 100 to 150 points past the origin spans 52
        // to 198 and is filed in columns 1 to 6.
        const float lo = std::min(s.a.x, s.b.x) - margin - originX;
        const float hi = std::max(s.a.x, s.b.x) + margin - originX;
        // Clamping to the grid keeps segments that begin before the window or end after it from
        // indexing outside the columns.
        const int first = std::max(0, static_cast<int>(std::floor(lo / kCellWidth)));
        const int last = std::min(static_cast<int>(cells.size()) - 1,
                                  static_cast<int>(std::floor(hi / kCellWidth)));
        for (int c = first; c <= last; ++c)
            cells[static_cast<size_t>(c)].push_back(static_cast<int>(i));
    }
}

// Gives the column's segment indexes, or null when x lies outside the grid. The pointer leads into
// the grid's own storage and holds until the next build.
const std::vector<int>* FieldModel::SegmentGrid::near(float x) const {
    const float cell = std::floor((x - originX) / kCellWidth);
    // The negated test also turns away a NaN position, which would pass a plain "less than zero"
    // check and then be cast to an index.
    if (!(cell >= 0.0f) || cell >= static_cast<float>(cells.size())) return nullptr;
    return &cells[static_cast<size_t>(cell)];
}

FieldModel::FieldModel(const GameLayer& field) {
    const PlayerObject* player = field.getPlayer();
    // Without a player the ball and rules keep their default values, and the window below is
    // centred on the default position.
    if (player) {
        _rules.gravity = player->getGravity();
        // The absolute scale keeps the half size positive for a sprite mirrored by a negative
        // scale.
        _rules.halfSize = 0.5f * player->getContentSize().width * std::fabs(player->getScaleX());
        _ball.position = player->getPosition();
        _ball.speed = player->getspeedP();
        _ball.rotation = player->getRotation();
        _ball.forcePending = player->getisForceChange();
        _ball.force = player->getcollisionForce();
    }
    const auto& history = field.getFirstPositionHistory();
    _history.assign(history.begin(), history.end());

    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // Two opposite corners are converted, and the minimum and absolute difference below make a
    // proper rectangle whichever way round they come out. The size loses two margins because the
    // origin has already moved in by one: a span of 480 leaves 468.
    const Vec2 low = field.convertToNodeSpace({visible.getMinX(), visible.getMinY()});
    const Vec2 high = field.convertToNodeSpace({visible.getMaxX(), visible.getMaxY()});
    _view = Rect(std::min(low.x, high.x) + kViewMargin, std::min(low.y, high.y) + kViewMargin,
                 std::fabs(high.x - low.x) - 2 * kViewMargin,
                 std::fabs(high.y - low.y) - 2 * kViewMargin);

    readWalls(field);
    readBuffers(field);
    readEnemies(field);
    readCoins(field);
}

void FieldModel::readWalls(const GameLayer& field) {
    const float fromX = _ball.position.x - kReadBehind, toX = _ball.position.x + kReadAhead;
    const auto& lines = field.getCourseLinePoints();
    for (size_t i = 0; i < lines.size(); ++i) {
        addPolyline(_walls.segments, lines[i], fromX, toX);
        // Entry 0 is the start line, which closes the first corridor rather than bounding it.
        if (i > 0) addPolyline(_courseWalls.segments, lines[i], fromX, toX);
    }
    // contactAt looks in a single column, so each segment must also be filed in the columns from
    // which its clearance still matters.
    _walls.build(fromX, toX, kCellMargin);
    // No margin is needed here, since corridorWall accepts a segment just where its own x range
    // holds the position.
    _courseWalls.build(fromX, toX, 0.0f);
}

void FieldModel::readBuffers(const GameLayer& field) {
    const float fromX = _ball.position.x - kReadBehind, toX = _ball.position.x + kReadAhead;
    std::vector<Vec2> points;
    for (const auto& course : field.getBufferLinesPerCourse()) {
        for (const LineObject* line : course) {
            if (!line) continue;
            // The points are local to the line's node and must be brought into field space, where
            // the ball and the grids are measured.
            const engine::AffineTransform& toField = line->getNodeToParentTransform();
            points.clear();
            for (const Vec2& p : line->getLocalPolylinePoints()) points.push_back(toField.apply(p));
            addPolyline(_buffers.segments, points, fromX, toX);
        }
    }
    _buffers.build(fromX, toX, kCellMargin);
}

void FieldModel::readEnemies(const GameLayer& field) {
    const float dt = _rules.frameSeconds;
    for (const auto& course : field.getEnemiesPerCourse()) {
        for (const EnemySprite* enemy : course) {
            const engine::Sprite* box = enemy ? enemy->getBox() : nullptr;
            if (!box) continue;
            const float x = box->getPositionX();
            if (x < _ball.position.x - kReadBehind || x > _ball.position.x + kReadAhead) continue;
            EnemyTrack track;
            // Entry 0 is the box as it stands now. boxAt reads it for enemies at rest too, so a
            // track must never be stored without it.
            track.boxes.push_back(enemy->getCollisionBox());
            track.boxNow = box->getPosition();
            track.toField = enemy->getNodeToParentTransform();
            // An enemy that is paused or not yet moving keeps the Still motion, so its present box
            // stands for every later frame.
            const bool moving = enemy->getIsMoving() && !enemy->getPauseMovement();
            if (moving && enemy->getEnemyType() == ENEMY_CIRCLE) {
                // Clockwise from the top of the orbit, the speed factor's degrees a second.
                track.motion = EnemyTrack::Motion::Orbit;
                // The sign is kept, so a negative speed factor runs the orbit the other way. The
                // shuttle below takes the absolute value, because its direction comes from the
                // target end.
                track.step = enemy->getSpeedFactor() * kEnemyBaseSpeed * dt;
                track.centre = enemy->getCentre();
                track.radius = enemy->getRadius();
                track.angle = enemy->getAngle();
            } else if (moving && enemy->getListPoint().size() >= 2) {
                // Back and forth between the first two path points, turning near each end.
                const std::vector<Vec2> path = enemy->getListPoint();
                track.motion = EnemyTrack::Motion::Shuttle;
                track.step = std::fabs(enemy->getSpeedFactor()) * kEnemyBaseSpeed * dt;
                // Path points carry y with the opposite sign to the enemy space used here, so both
                // ends are flipped before use.
                track.ends[0] = Vec2{path[0].x, -path[0].y};
                track.ends[1] = Vec2{path[1].x, -path[1].y};
                // The shuttle is followed in enemy space, where its ends are given, so the box's
                // field position is taken back through the inverse transform.
                track.point = enemy->getParentToNodeTransform().apply(track.boxNow);
                track.target = enemy->getTargetIndex() == 0 ? 0 : 1;
            }
            _enemies.push_back(std::move(track));
        }
    }
}

// Each step starts from the angle or point the step before it left, so frames are worked out in
// order and kept. Asking again for a frame already reached is a plain lookup.
const Rect& FieldModel::boxAt(const EnemyTrack& track, int frame) const {
    frame = std::clamp(frame, 0, kHorizonFrames);
    if (track.motion == EnemyTrack::Motion::Still) return track.boxes.front();
    const Rect& now = track.boxes.front();
    while (static_cast<int>(track.boxes.size()) <= frame) {
        Vec2 enemyPoint;
        if (track.motion == EnemyTrack::Motion::Orbit) {
            // Sine drives x and cosine drives y, so angle 0 is the top: with a radius of 50, 90
            // degrees lies 50 points to the right of the centre.
            track.angle = std::fmod(track.angle + track.step, 360.0f);
            const double radians = engine::degreesToRadians(track.angle);
            enemyPoint =
                Vec2{static_cast<float>(track.centre.x + std::sin(radians) * track.radius),
                     static_cast<float>(track.centre.y + std::cos(radians) * track.radius)};
        } else {
            const Vec2 goal = track.ends[track.target];
            track.point = track.point + (goal - track.point).getNormalized() * track.step;
            // The target flips once the point is within the turn distance, and the next step
            // already heads for the other end.
            if (track.point.distance(goal) <= kEnemyTurnDistance) track.target = 1 - track.target;
            enemyPoint = track.point;
        }
        const Vec2 shift = track.toField.apply(enemyPoint) - track.boxNow;
        track.boxes.push_back(
            Rect(now.origin.x + shift.x, now.origin.y + shift.y, now.size.width, now.size.height));
    }
    return track.boxes[static_cast<size_t>(frame)];
}

void FieldModel::readCoins(const GameLayer& field) {
    for (const auto& course : field.getCoinsPerCourse()) {
        for (const engine::Sprite* coin : course) {
            if (!coin || coin->getOpacity() != kCoinAvailable) continue;
            const Vec2 p = coin->getPosition();
            if (p.x < _ball.position.x - kReadBehind || p.x > _ball.position.x + kReadAhead)
                continue;
            _coins.push_back(p);
        }
    }
}

// Both flags and both clearances are gathered over everything near the ball, without stopping at
// the first hit, so the caller gets the smallest gap even when the ball is lost. With nothing
// near, the clearances keep their huge default.
Contact FieldModel::contactAt(const Vec2& position, float half, int frame) const {
    Contact contact;
    // Segments farther than this in y cannot matter: clearances count only up to a cap.
    const float farY = kCellMargin + half;
    auto scan = [&](const SegmentGrid& grid, float reach, bool& hit) {
        const std::vector<int>* near = grid.near(position.x);
        if (!near) return;
        for (int i : *near) {
            const Segment& s = grid.segments[static_cast<size_t>(i)];
            if (position.y - std::max(s.a.y, s.b.y) > farY ||
                std::min(s.a.y, s.b.y) - position.y > farY)
                continue;
            const float gap = distanceToSegment(position, s) - reach;
            contact.clearance = std::min(contact.clearance, gap);
            if (gap <= 0.0f) hit = true;
        }
    };
    scan(_walls, half - kWallInset, contact.deadly);
    scan(_buffers, kBufferReachShare * half, contact.buffer);
    const Rect ball(position.x - half, position.y - half, 2 * half, 2 * half);
    // The objects pass may see the enemies before or after their own step of that frame.
    for (const EnemyTrack& track : _enemies) {
        // For frame 1 this tests the present box and the first predicted one; the maximum keeps
        // frame 0 from asking for a negative frame.
        for (int k : {std::max(frame - 1, 0), frame}) {
            const Rect& box = boxAt(track, k);
            if (std::fabs(box.getMidX() - position.x) > kEnemyNear + box.size.width) continue;
            const float gap = gapBetween(ball, box);
            contact.clearance = std::min(contact.clearance, gap);
            contact.enemyClearance = std::min(contact.enemyClearance, gap);
            if (gap <= 0.0f) contact.deadly = true;
        }
    }
    return contact;
}

// Keeps the nearest wall height on the wanted side. When it returns false, y has not been written.
bool FieldModel::corridorWall(const Vec2& position, bool below, float& y) const {
    bool found = false;
    const std::vector<int>* walls = _courseWalls.near(position.x);
    if (!walls) return false;
    for (int i : *walls) {
        const Segment& s = _courseWalls.segments[static_cast<size_t>(i)];
        const float lo = std::min(s.a.x, s.b.x), hi = std::max(s.a.x, s.b.x);
        // A vertical segment has no single height at this x and would divide by zero below.
        if (position.x < lo || position.x > hi || hi == lo) continue;
        // Interpolates along the segment: from (0, 100) to (50, 120), x = 20 gives 108.
        const float wy = s.a.y + (s.b.y - s.a.y) * (position.x - s.a.x) / (s.b.x - s.a.x);
        const bool onSide = below ? wy < position.y : wy > position.y;
        // The value in y is compared just after a first find, so callers need not set it. A wall
        // exactly at the position's height belongs to neither side.
        const bool nearer = !found || (below ? wy > y : wy < y);
        if (onSide && nearer) {
            y = wy;
            found = true;
        }
    }
    return found;
}

// Returns the first match in list order, not the nearest, and at most one coin a call. The index
// refers to this snapshot's list and means nothing to another one. A half of 20 reaches 26 points.
int FieldModel::coinAt(const Vec2& position, float half) const {
    const float reach = kCoinReachShare * half;
    for (size_t i = 0; i < _coins.size(); ++i)
        if (position.distance(_coins[i]) < reach) return static_cast<int>(i);
    return -1;
}

}  // namespace autoplay
