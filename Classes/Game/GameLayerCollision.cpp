// The play field's collision tests (the bounce off the jump stroke, the throw-back of the
// buffer lines, the once-per-frame pass over the course objects) and what follows a lost
// ball: the burst and freeze, the revive point, the continue offer and the revival.
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Game/ContinuePopup.h"
#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/FShake.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Game/Object/PlayerObject.h"
#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "Utils/AnimateCreator.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Move.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/platform/MessageBox.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Sprite.h"

namespace {
constexpr const char* kTag = "GameLayer";
}  // namespace

using engine::maxOf;
using engine::minOf;
using engine::Vec2;

namespace {

constexpr const char* kBallSound = "SE_Ball.mp3";
constexpr const char* kSafeSound = "SE_Safe.mp3";
constexpr const char* kCoinSound = "SE_Coin.mp3";

// Stroke bounce.
constexpr float kStrokeHitShare = 0.45f;  // of the ball's box width, boundary excluded
constexpr float kStrokeMaxSideShare = 0.6f;
constexpr float kStrokeDownwardShare = 0.1f;
constexpr float kStrokeForceExtra = 40.0f;
constexpr float kStrokeNoForceBelow = 45.0f;
// The force of a stroke of the longest length.
constexpr float kRingFullForce = GameLayer::kMaxStrokeLength + kStrokeForceExtra;
// Buffer bounce.
constexpr float kBufferHitShare = 0.48f;  // boundary included
constexpr float kBufferMaxSideShare = 0.7f;
constexpr float kBufferMinSideShare = 0.4f;
constexpr float kBufferForce = 165.0f;
constexpr float kVertexMargin = 2.0f;
// Objects pass.
// The view, in visible widths from the ball: the camera keeps the ball this far in.
constexpr float kViewBehind = GameLayer::kCameraBallX;
constexpr float kViewAhead = 1.0f - kViewBehind;
constexpr float kEnemyActiveDistance = 600.0f;
constexpr float kPolygonShownWidths = 3.5f;
constexpr float kCoinNearDistance = 500.0f;
constexpr float kCoinTakeShare = 0.65f;
constexpr unsigned char kCoinAvailable = 255;
constexpr unsigned char kCoinTaken = 254;
constexpr float kWallInset = 3.0f;
// Lost ball and revival.
constexpr const char* kDeadSound = "SE_dead.mp3";
constexpr const char* kBurstFrame = "main_burst_1.png";
constexpr const char* kBurstFrames = "main_burst_%d.png";
constexpr float kBurstFrameSeconds = 0.15f;
constexpr float kShakeSeconds = 0.35f;
constexpr float kShakeStrength = 3.0f;
constexpr float kFarthestRevivePoint = 999.0f;
constexpr float kPopupDelaySeconds = 0.9f;
constexpr const char* kNoNetworkTitle = "インターネットに\n接続できませんでした。";
constexpr const char* kNoNetworkMessage = "接続を確認してお試しください。";
constexpr const char* kNoVideoTitle = "動画を表示できませんでした。";
constexpr const char* kNoVideoMessage = "時間を置いて再度お試しください。";

/// The per-course list used for `course`: 2 and 3 their own, anything else course 1's.
size_t courseSlot(int course) {
    return course == 2 ? 1u : course == 3 ? 2u : 0u;
}

/// Samples S = a + t (b - a), t += step by repeated addition, for `steps` steps, and hands
/// each one lying within the segment's axis-aligned range to `visit`, which returns false to
/// stop.
template <class Visit>
void sampleSegment(const Vec2& a, const Vec2& b, int steps, Visit visit) {
    const Vec2 d = b - a;
    const float minX = minOf(a.x, b.x), maxX = maxOf(a.x, b.x);
    const float minY = minOf(a.y, b.y), maxY = maxOf(a.y, b.y);
    float t = 0.0f;
    for (int k = 0; k < steps; ++k, t += GameLayer::kStrokeSampleStep) {
        const Vec2 s = a + d * t;
        // S starts at a and each coordinate moves monotonically toward b and past it as t
        // grows (rounding keeps the order): once a sample leaves the range no later one comes
        // back, so the steps past t = 1 (a hundred of them on a wall) need not be taken.
        if (s.x < minX || s.x > maxX || s.y < minY || s.y > maxY) return;
        if (!visit(s)) return;
    }
}

/// The approach vector Q - P mirrored at a line of direction `d` and normal `n`: with X the
/// foot of Q on the line through P along d, 2X - P - Q. False when n and d are parallel.
bool mirrorApproach(const Vec2& n, const Vec2& d, const Vec2& p, const Vec2& q, Vec2& r) {
    const float det = n.x * d.y - d.x * n.y;
    if (det == 0.0f) return false;
    const float np = n.dot(p);
    const float dq = d.dot(q);
    const Vec2 x{(np * d.y - dq * n.y) / det, (n.x * dq - d.x * np) / det};
    r = Vec2{2 * x.x - p.x - q.x, 2 * x.y - p.y - q.y};
    return true;
}

/// Scales `r` so that its vertical share is 1. A horizontal `r` has no vertical share to
/// scale by: it is turned upward (vertical share 1) keeping its side, rather than letting a
/// division by zero put infinities into the ball's force.
Vec2 perVerticalShare(Vec2 r, float sideCap) {
    if (r.y == 0.0f) return Vec2{r.x > 0.0f ? sideCap : r.x < 0.0f ? -sideCap : 0.0f, 1.0f};
    const float scale = std::fabs(r.y);
    return Vec2{r.x / scale, r.y / scale};
}

void clampSide(Vec2& r, float cap) {
    if (std::fabs(r.x) >= cap) r.x = r.x < 0.0f ? -cap : cap;
}

void playEffect(const char* file) {
    SoundManager::getInstance()->playSound(file, false, 1.0f, 0.0f, 1.0f);
}

/// Zeroes the ball's speed and stores `force` as the bounce the next motion step applies.
void storeBounce(PlayerObject& ball, const Vec2& force) {
    ball.setspeedP(Vec2{});
    ball.setisForceChange(true);
    ball.setprevCollisionForce(ball.getcollisionForce());
    ball.setcollisionForce(force);
}

/// How far around the ball the field's lines are shown and tested, along x.
struct LineReach {
    float px;      ///< the ball's x
    float window;  ///< the segment window
    float ahead;   ///< px + kViewAhead·W + window: a line starting before it is shown
    float behind;  ///< px - kViewBehind·W - window: a line ending before it is hidden
};

LineReach lineReach(float px, float visibleWidth, float window) {
    return {px, window, px + kViewAhead * visibleWidth + window,
            px - kViewBehind * visibleWidth - window};
}

/// A buffer line shown (its sprites culled to the view) once its first vertex is within
/// reach ahead, hidden once its last vertex is behind or its first lies beyond `hideBeyond`.
void showBufferLineNear(LineObject& line, const LineReach& reach, float hideBeyond) {
    const std::vector<Vec2>& points = line.getPolylinePoints();
    if (points.empty()) return;
    const float first = points.front().x;
    const float last = points.back().x;
    if (first < reach.ahead) {
        line.setVisible(true);
        line.updateLineSprite(reach.px);
    }
    if (last < reach.behind || first > hideBeyond) line.setVisible(false);
}

/// Course line `index`: shown near the ball (or first shown regardless, when
/// `showFirst`), hidden and free to be recycled again when out of reach; it tells the
/// ball's course when the ball's x lies over it, and gives its partner wall (1-2, 3-4, 5-6)
/// its visibility.
void refreshCourseLine(GameLayer::Courses& courses, size_t index, const LineReach& reach,
                       bool showFirst) {
    LineObject* line = courses.lines[index];
    const std::vector<Vec2>& points = courses.linePoints[index];
    const float first = points.front().x;
    const float last = points.back().x;
    if (showFirst || first < reach.ahead) {
        line->setVisible(true);
        line->updateLineSprite(reach.px);
    }
    if (last < reach.behind || first > reach.ahead) {
        if (line->isVisible()) line->setVisible(false);
        line->setisResetPosition(false);
    }
    if (first <= reach.px && reach.px <= last) courses.current = line->getlineCourse();
    if (line->getlineCourse() != LineObject::kStartLineCourse && index >= 1) {
        const size_t partner = index % 2 == 1 ? index + 1 : index - 1;
        if (partner < courses.lines.size() && courses.lines[partner])
            courses.lines[partner]->setVisible(line->isVisible());
    }
}

/// Which end of a neighbouring course's list joins the ball's course.
enum class ListEnd { None, First, SecondToLast, Last };

struct Neighbour {
    int course = 0;
    ListEnd end = ListEnd::None;
};

/// Per course of the ball (slot 0 for course 1 and anything that is not 2 or 3), the two
/// neighbouring entries that join its own list.
using NeighbourRule = std::array<std::array<Neighbour, 2>, GameLayer::kCourseCount>;

/// Enemies reach back only as far as the previous course's second-to-last one.
constexpr NeighbourRule kEnemyNeighbours{{
    {},
    {{{3, ListEnd::First}, {}}},
    {{{2, ListEnd::SecondToLast}, {1, ListEnd::First}}},
}};
/// Scenery also shows the courses' far ends, so the ground behind and ahead is never bare.
constexpr NeighbourRule kPolygonNeighbours{{
    {{{2, ListEnd::First}, {3, ListEnd::Last}}},
    {{{3, ListEnd::First}, {1, ListEnd::Last}}},
    {{{2, ListEnd::SecondToLast}, {1, ListEnd::First}}},
}};

/// The ball's course's list followed by the neighbours `rule` names; an entry a list does
/// not have is left out.
template <class T>
void selectNear(const GameLayer::PerCourse<T>& lists, int course, const NeighbourRule& rule,
                std::vector<T>& near) {
    const size_t slot = courseSlot(course);
    near.assign(lists[slot].begin(), lists[slot].end());
    for (const Neighbour& n : rule[slot]) {
        if (n.end == ListEnd::None) continue;
        const std::vector<T>& list = lists[static_cast<size_t>(n.course - 1)];
        if (n.end == ListEnd::First && !list.empty()) near.push_back(list.front());
        if (n.end == ListEnd::Last && !list.empty()) near.push_back(list.back());
        if (n.end == ListEnd::SecondToLast && list.size() >= 2)
            near.push_back(list[list.size() - 2]);
    }
}

/// Whether `box` stays more than a point clear of the segment's axis-aligned range. Every
/// sample the line tests count lies in that range, so none of them can then be inside the
/// box; the point of margin covers rounding. Lets the tests pass over far segments without
/// sampling them.
bool boxClearOf(const engine::Rect& box, const Vec2& a, const Vec2& b) {
    constexpr float kMargin = 1.0f;
    return box.getMaxX() + kMargin < minOf(a.x, b.x) || box.getMinX() - kMargin > maxOf(a.x, b.x) ||
           box.getMaxY() + kMargin < minOf(a.y, b.y) || box.getMinY() - kMargin > maxOf(a.y, b.y);
}

}  // namespace

// ---- the jump stroke ------------------------------------------------------------------

void GameLayer::checkCollision() {
    if (!_player) return;
    const engine::Rect box = _player->getBoundingBox();
    const Vec2 position = _player->getPosition();
    float best = 1000.0f;
    bool hit = false;
    Vec2 contact;
    for (const Vec2& s : _stroke.samples) {
        if (!box.containsPoint(s)) continue;
        const float distance = position.distance(s);
        if (distance >= kStrokeHitShare * box.size.width) continue;
        hit = true;
        if (distance < best) {  // ties keep the earlier sample
            best = distance;
            contact = s;
        }
    }
    if (!hit) return;

    // A stroke bounces the ball once.
    _stroke.active = false;
    _stroke.samples.clear();
    if (_strokeNode) _strokeNode->clear();

    const Vec2 approach = _run.path.first.empty() ? position : _run.path.first.front();
    _run.path.first.clear();

    const Vec2 d = _stroke.end - _stroke.start;
    const Vec2 n{-d.y, d.x};
    Vec2 r;
    if (!mirrorApproach(n, d, approach, contact, r)) return;  // a stroke of no length
    r = perVerticalShare(r, kStrokeMaxSideShare);
    clampSide(r, kStrokeMaxSideShare);
    // The stroke always throws the ball up, if only a little.
    if (r.y < 0.0f) r.y = kStrokeDownwardShare;

    float force = d.length() + kStrokeForceExtra;
    if (force <= kStrokeNoForceBelow) force = 0.0f;

    if (_effectCircle) {
        _effectCircle->stopAllActions();
        engine::Sprite* ring = _effectCircle;
        _effectCircle->runAction(engine::Sequence::create(
            engine::CallFunc::create([ring, contact] {
                ring->setPosition(contact);
                ring->setOpacity(100);
                ring->setScale(0.0f);
                ring->setColor(engine::Color3B::white());
            }),
            engine::EaseSineOut::create(engine::ScaleTo::create(0.6f, force / kRingFullForce)),
            engine::FadeOut::create(0.25f)));
    }

    storeBounce(*_player, r * force);
    playEffect(kBallSound);
}

// ---- buffer lines ---------------------------------------------------------------------

void GameLayer::checkCollisionForPlayerWithBuffer() {
    if (!_player) return;
    const engine::Rect box = _player->getBoundingBox();
    const Vec2 position = _player->getPosition();
    const float reach = kBufferHitShare * box.size.width;

    bool checkVertex = false;
    Vec2 lastHit;
    Vec2 a, b;
    std::vector<Vec2> hitPoints;
    std::vector<std::pair<Vec2, Vec2>> hitSegments;
    for (LineObject* line : _courses.bufferLines[courseSlot(_courses.current)]) {
        if (!line || !line->isVisible()) continue;
        const std::vector<Vec2>& points = line->getPolylinePoints();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vec2& from = points[i];
            const Vec2& to = points[i + 1];
            if (from.x < position.x - _courses.segmentWindow ||
                to.x > position.x + _courses.segmentWindow || boxClearOf(box, from, to))
                continue;
            // Buffer segments take one step per whole point of length.
            const int steps = static_cast<int>(from.distance(to));
            sampleSegment(from, to, steps, [&](const Vec2& s) {
                if (!box.containsPoint(s) || position.distance(s) > reach) return true;
                lastHit = s;
                a = from;
                b = to;
                checkVertex = line->getisCheckVertex();
                hitPoints.push_back(s);
                hitSegments.emplace_back(from, to);
                return false;  // one hit per segment
            });
        }
    }
    if (hitPoints.empty()) {
        _bufferContact.touching = false;
        return;
    }

    const Vec2 approach = _run.path.third.empty() ? position : _run.path.third.front();
    const Vec2 contact = lastHit;
    Vec2 n{-(b.y - a.y), b.x - a.x};
    Vec2 d = b - a;

    if (hitPoints.size() == 2 && hitPoints[0] == hitPoints[1]) {
        // The vertex between two segments: the bisector of their lines tells which of them
        // the ball came at.
        const auto& [a1, b1] = hitSegments[0];
        const auto& [a2, b2] = hitSegments[1];
        const Vec2 n1{-(b1.y - a1.y), b1.x - a1.x};
        const Vec2 n2{-(b2.y - a2.y), b2.x - a2.x};
        const Vec2 m1 = (a1 + b1) * 0.5f;
        const double len2 = std::sqrt(static_cast<double>(n2.lengthSquared()));
        if (len2 > 0.0) {
            const float k =
                static_cast<float>(std::sqrt(static_cast<double>(n1.lengthSquared())) / len2);
            const float la = n1.x - k * n2.x;
            const float lb = n1.y - k * n2.y;
            const float lc = -n1.dot(contact) - k * -n2.dot(contact);
            const float wP = la * approach.x + lb * approach.y + lc;
            const float wM = la * m1.x + lb * m1.y + lc;
            if (wP == 0.0f) {
                n = Vec2{la, lb};
                d = Vec2{lb, -la};
            } else {
                const auto& chosen = wP * wM > 0.0f ? hitSegments[0] : hitSegments[1];
                a = chosen.first;
                b = chosen.second;
                n = Vec2{-(b.y - a.y), b.x - a.x};
                d = b - a;
            }
        }
    }

    // Resting on a line bounces once: only a segment with two new ends bounces again. The
    // next segment of the same line shares the vertex between them, as its start.
    const bool sharesAnEnd = a == _bufferContact.segmentStart || a == _bufferContact.segmentEnd ||
                             b == _bufferContact.segmentStart || b == _bufferContact.segmentEnd;
    if (_bufferContact.touching && sharesAnEnd) return;
    _bufferContact.segmentStart = a;
    _bufferContact.segmentEnd = b;
    _bufferContact.touching = true;

    Vec2 r;
    if ((contact.x <= a.x + kVertexMargin || contact.x >= b.x - kVertexMargin) && checkVertex) {
        r = approach - contact;  // straight back at a marked vertex
    } else if (!mirrorApproach(n, d, approach, contact, r)) {
        return;
    }
    r = perVerticalShare(r, kBufferMaxSideShare);
    clampSide(r, kBufferMaxSideShare);
    // Never too steep, so the ball is always carried along the corridor.
    if (std::fabs(r.x) <= kBufferMinSideShare)
        r.x = r.x < 0.0f ? -kBufferMinSideShare : kBufferMinSideShare;

    storeBounce(*_player, r * kBufferForce);
    playEffect(kSafeSound);
}

// ---- the objects pass -----------------------------------------------------------------

void GameLayer::checkCollisionForPlayerWithObjects() {
    if (!_player) return;
    const float px = _player->getPositionX();
    const float w = _visibleSize.width;
    const float win = _courses.segmentWindow;

    // Enemies of the ball's course and the nearest ones of its neighbours.
    selectNear(_courses.enemies, _courses.current, kEnemyNeighbours, _nearEnemies);
    for (EnemySprite* enemy : _nearEnemies) {
        if (!enemy) continue;
        const float ex = enemy->getPositionX();
        if (ex >= px - kViewBehind * w && ex <= px + kViewAhead * w &&
            enemy->getCollisionBox().intersectsRect(_player->getBoundingBox()) &&
            _player->getIsAlive())
            playerDie();
        if (std::fabs(ex - px) <= kEnemyActiveDistance) {
            enemy->setVisibleEnemy(true);
            if (!enemy->getIsMoving()) enemy->startMove();
        } else {
            enemy->setVisibleEnemy(false);
            if (enemy->getIsMoving()) enemy->stopMove();
        }
    }

    // Scenery: the course's polygons and the neighbouring ends of the other courses.
    selectNear(_courses.polygons, _courses.current, kPolygonNeighbours, _nearPolygons);
    for (FilledPolygon* polygon : _nearPolygons)
        if (polygon)
            polygon->setVisible(std::fabs(polygon->getPositionX() - px) <= kPolygonShownWidths * w);

    // Coins: a coin at full opacity is still to be taken.
    for (engine::Sprite* coin : _courses.coins[courseSlot(_courses.current)]) {
        if (!coin) continue;
        if (std::fabs(coin->getPositionX() - px) > kCoinNearDistance) {
            coin->setVisible(false);
            continue;
        }
        if (coin->getOpacity() != kCoinAvailable) continue;
        coin->setVisible(true);
        if (_player->getPosition().distance(coin->getPosition()) >=
            kCoinTakeShare * _player->getBoundingBox().size.width)
            continue;
        playEffect(kCoinSound);
        if (GameScene* scene = getGameScene()) scene->addCoin(1);
        const Vec2 home = coin->getPosition();
        coin->setOpacity(kCoinTaken);
        coin->runAction(engine::Sequence::create(
            engine::Spawn::create(
                engine::MoveBy::create(0.3f, Vec2{0.0f, 1.5f * coin->getBoundingBox().size.height}),
                engine::FadeOut::create(0.3f)),
            engine::CallFuncN::create([home](engine::Node* taken) {
                taken->setPosition(home);
                taken->setVisible(false);
            })));
    }

    // Buffer lines of the ball's course.
    const LineReach reach = lineReach(px, w, win);
    for (LineObject* line : _courses.bufferLines[courseSlot(_courses.current)])
        if (line) showBufferLineNear(*line, reach, px + kViewBehind * w + win);

    // Course walls: shown near the ball, deadly to touch, and telling the ball's course.
    for (size_t i = 0; i < _courses.lines.size() && i < _courses.linePoints.size(); ++i) {
        LineObject* line = _courses.lines[i];
        const std::vector<Vec2>& points = _courses.linePoints[i];
        if (!line || points.size() < 2) continue;
        refreshCourseLine(_courses, i, reach, false);
        if (!line->isVisible()) continue;
        const Vec2 ball = _player->getPosition();
        const float deadly = _player->getBoundingBox().size.width / 2 - kWallInset;
        const engine::Rect deadlyBox{ball.x - deadly, ball.y - deadly, 2 * deadly, 2 * deadly};
        for (size_t s = 0; s + 1 < points.size(); ++s) {
            const Vec2& from = points[s];
            const Vec2& to = points[s + 1];
            if (from.x < px - win || to.x > px + win) {
                if (from.x > px + win) break;  // the rest lies ahead
                continue;
            }
            if (boxClearOf(deadlyBox, from, to)) continue;
            const int steps = static_cast<int>(from.distance(to)) + kWallExtraSamples;
            sampleSegment(from, to, steps, [&](const Vec2& sample) {
                if (ball.distance(sample) <= deadly && _player->getIsAlive()) playerDie();
                return true;
            });
        }
    }

    recycleCourses();
}

// ---- the lost ball --------------------------------------------------------------------

void GameLayer::playerDie() {
    unscheduleAllCallbacks();
    if (_strokeNode) _strokeNode->clear();

    GameScene* scene = getGameScene();
    const bool runOver = _run.ended || (scene && scene->getIsGameOver());
    if (!runOver) {
        SoundManager::getInstance()->pauseBackgroundMusic();
        playEffect(kDeadSound);
    }

    // The field trembles, then freezes; its children (the burst) still play.
    if (FShake* shake = FShake::actionWithDuration(kShakeSeconds, kShakeStrength))
        runAction(engine::Sequence::create(shake, engine::CallFunc::create([this] { pause(); })));
    else
        pause();

    if (scene) scene->decreaseOnceHeart();
    resetPlayerValues();

    // The nearest save point of the course at or behind the ball, else the fallback.
    const Vec2 ball = _player->getPosition();
    Vec2 best = _run.fallbackRevivePoint;
    float bestDistance = kFarthestRevivePoint;
    for (const Vec2& point : _courses.savePoints[courseSlot(_courses.current)]) {
        if (point.x > ball.x) continue;
        const float distance = point.distance(ball);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = point;
        }
    }
    _player->setPosition(best);
    if (_motionStreak) _motionStreak->setPosition(_player->getPosition());
}

void GameLayer::resetPlayerValues() {
    _player->setcollisionForce(Vec2{});
    _player->setprevCollisionForce(Vec2{});
    if (_motionStreak) _motionStreak->setVisible(false);
    _player->setspeedP(Vec2{});
    _player->setVisible(false);
    _player->setIsAlive(false);
    _player->stopAllActions();

    if (engine::Sprite* burst = engine::Sprite::createWithSpriteFrameName(kBurstFrame)) {
        burst->setPosition(_player->getPosition());
        addChild(burst, kBurstEffectTag, kBurstEffectTag);
        burst->runAction(engine::Sequence::create(
            AnimateCreator::createAnimate(kBurstFrames, 1, 2, kBurstFrameSeconds),
            engine::RemoveSelf::create(true)));
    }

    pauseEnemies(true);
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(false);
    _stroke.start = _stroke.end = Vec2{};
    _stroke.samples.clear();
    if (_motionStreak) _motionStreak->setPosition(_player->getPosition());
}

void GameLayer::revivePlayer() {
    SoundManager::getInstance()->resumeBackgroundMusic();
    _run.playing = false;
    _bufferContact.touching = false;
    _player->setVisible(true);
    _player->setIsAlive(true);
    _run.path.second.clear();
    _run.path.third.clear();
    if (_motionStreak) _motionStreak->setVisible(true);
    resume();
    scheduleUpdate();
    pauseEnemies(false);
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(true);
    moveCamera(Vec2{}, 0.0f);
    updateLinesWhenRetry();
}

void GameLayer::updateLinesWhenRetry() {
    if (!_player) return;
    const LineReach reach =
        lineReach(_player->getPositionX(), _visibleSize.width, _courses.segmentWindow);
    // Every course's buffer lines: the ball may have come back into another course. Only
    // those behind are hidden.
    for (const auto& course : _courses.bufferLines)
        for (LineObject* line : course)
            if (line) showBufferLineNear(*line, reach, std::numeric_limits<float>::infinity());

    for (size_t i = 0; i < _courses.lines.size() && i < _courses.linePoints.size(); ++i)
        if (_courses.lines[i] && !_courses.linePoints[i].empty())
            refreshCourseLine(_courses, i, reach, true);
}

// ---- the continue offer ---------------------------------------------------------------

void GameLayer::showPopupContinue() {
    engine::Node* scene = getParent();
    if (!scene) {
        QV_LOGW(kTag, "continue offer: the play field is in no scene");
        return;
    }
    ContinuePopup* popup = ContinuePopup::createPopupContinue(
        [this](engine::Ref*) {
            if (showVideoAd()) return;
            SoundManager::getInstance()->resumeBackgroundMusic();
            if (!NativeInterface::getIsConnected())
                engine::showMessageBox(kNoNetworkMessage, kNoNetworkTitle);
            else
                engine::showMessageBox(kNoVideoMessage, kNoVideoTitle);
        },
        [this](engine::Ref*) { gameEnd(); });
    // An offer that cannot be shown is an offer declined: the run must not hang.
    if (!popup) {
        gameEnd();
        return;
    }
    popup->setPosition(_visibleSize.width / 2, _visibleSize.height / 2);
    scene->addChild(popup, GameScene::kContinuePopupTag, GameScene::kContinuePopupTag);
    popup->setVisible(false);
    popup->runAction(
        engine::Sequence::create(engine::DelayTime::create(kPopupDelaySeconds),
                                 engine::CallFuncN::create([this](engine::Node* shown) {
                                     moveCamera(Vec2{}, 0.0f);
                                     shown->setVisible(true);
                                     updateLinesWhenRetry();
                                 })));
}

bool GameLayer::showVideoAd() {
    if (!NativeInterface::getIsConnected()) return false;
    if (auto* listener = engine::EventListenerCustom::create(
            NativeInterface::kEventVideoCompleted,
            [this](engine::EventCustom* event) { coinBonusCallBack(event); }))
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
    bool started = false;
    if (NativeInterface::isEnableShowVideoAdStir()) {
        SoundManager::getInstance()->pauseBackgroundMusic();
        started = NativeInterface::showVideoAdStir();
    }
    // The trip to the video must not open the pause menu on the way back.
    if (started) PrivateUserDefault::setValue(PrivateUserDefault::kIsPause, true);
    return started;
}

void GameLayer::rewardAfterWatchVideo() {
    // A second report of the same video, or one arriving after the run, has no lost ball
    // to bring back: granting it would add a heart to a live run.
    GameScene* scene = getGameScene();
    if (_player->getIsAlive() || _run.ended || (scene && scene->getIsGameOver())) {
        QV_LOGW(kTag, "video reward ignored: no lost ball to revive");
        return;
    }
    if (scene) scene->reviveOnceHeart();
    revivePlayer();
}

void GameLayer::coinBonusCallBack(engine::EventCustom*) {
    rewardAfterWatchVideo();
}
