/*
 * Turns finger strokes into a sampled segment the ball can bounce on, and drives the run frame by
 * frame. Touches arrive in world points and become field points in the stroke state; the first
 * lifted finger sets the run playing, and until then the update returns at once. Each playing
 * frame moves the ball, then the trail, the fallback revive point and the camera, then runs the
 * objects pass and the score step, all from the ball's new position. The level must be loaded
 * before the ball is placed, because its start height comes from there.
 */
#include "Game/GameLayer.h"

#include <cmath>
#include <new>
#include <utility>

#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Game/Object/PlayerObject.h"
#include "Game/Object/TutorialObject.h"
#include "Utils/BallRoster.h"
#include "Utils/GameManager.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/actions/ActionCamera.h"
#include "engine/core/Director.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/sprite/Sprite.h"

namespace {

constexpr const char* kEffectCircleFrame = "main_effectcircle.png";
constexpr const char* kStreakTexture = "player_effect.png";
constexpr const char* kHiscoreSound = "SE_Hiscore.mp3";
constexpr float kStreakFadeSeconds = 0.8f;
constexpr float kStreakMinSegmentPerWidth = 0.000001f;
constexpr float kStreakWidthPerWidth = 0.9f;
constexpr float kTutorialDropPerHeight = 4.5f;

// One pointer shared by every field and not owned: whoever sets a probe must set null again before
// destroying it.
GameLayer::FrameProbe* frameProbe = nullptr;

}  // namespace

GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool GameLayer::init() {
    if (!Node::init()) return false;
    _visibleSize = engine::Director::getInstance()->getVisibleSize();
    setContentSize(_visibleSize);

    if (InputLayer* input = InputLayer::create()) {
        addChild(input, kInputLayerTag, kInputLayerTag);
        input->setTouchEnabled(true);
        input->setTouchDelegate(this);
    }

    _stroke.start = _stroke.end = engine::Vec2{-100, -100};
    _stroke.active = _run.playing = _run.ended = _run.newBestCuePlayed = false;
    _bufferContact.touching = _courses.recyclingBusy = false;
    _courses.current = _courses.next = 1;
    _courses.lap = 0;
    _courses.segmentWindow = 0.0f;
    // On a view 568 points wide this is 0.25 * 568 = 142.
    _courses.xOffset = kCourseXOffset * _visibleSize.width;
    _bufferContact.segmentStart = _bufferContact.segmentEnd = engine::Vec2{};
    // Mid-screen until a start line says otherwise, so a field without a level still shows
    // its ball.
    _courses.startHeight = 0.5f * _visibleSize.height;

    // Has to come before createObjects, which places the ball at the start height.
    initLevels();

    // Without a ball the field is given up here, since the code from here on uses _player without
    // a null check.
    _player = PlayerObject::create();
    if (!_player) return false;
    createObjects();
    // The update skips the objects pass until the first stroke is finished, so one pass is run
    // here for the waiting field.
    checkCollisionForPlayerWithObjects();
    return true;
}

void GameLayer::createObjects() {
    _strokeNode = engine::DrawNode::create();
    addChild(_strokeNode, kStrokeZOrder);

    // With a view 568 points wide the ball starts at x = 0.35 * 568 = 198.8.
    _player->setPosition(kBallStartX * _visibleSize.width, _courses.startHeight);
    addChild(_player, kPlayerTag, kPlayerTag);
    const engine::Rect ballBox = _player->getBoundingBox();

    if (TutorialObject* hand = TutorialObject::create()) {
        const float drop = kTutorialDropPerHeight * hand->getContentSize().height;
        hand->setPosition(ballBox.getMidX(), ballBox.getMinY() - drop);
        hand->setVisible(false);
        addChild(hand, kTutorialTag, kTutorialTag);
    }

    // The trail is sized from the ball's box, so it follows the picture's size: a ball 20 points
    // wide gets a trail 18 wide.
    const float ballWidth = ballBox.size.width;
    _motionStreak = engine::MotionStreak::create(
        kStreakFadeSeconds, kStreakMinSegmentPerWidth * ballWidth, kStreakWidthPerWidth * ballWidth,
        getMotionStreakColorByPlayer(), kStreakTexture);
    if (_motionStreak) {
        _motionStreak->setStartingPositionInitialized(true);
        _motionStreak->setFastMode(true);
        _motionStreak->setPosition(_player->getPosition());
        addChild(_motionStreak, kMotionStreakTag, kMotionStreakTag);
    }

    // Progress counts from the ball's starting place, so the first point is due 40 points to the
    // right of it.
    _run.lastScoredX = _player->getPositionX();

    _effectCircle = engine::Sprite::createWithSpriteFrameName(kEffectCircleFrame);
    // Added at scale and opacity zero, so it is in place but not visible until both are raised.
    if (_effectCircle) {
        _effectCircle->setScale(0.0f);
        _effectCircle->setOpacity(0);
        _effectCircle->setPosition(_player->getPosition());
        addChild(_effectCircle, kEffectCircleTag, kEffectCircleTag);
    }

    // Kept in a RefPtr as well as by the action manager: the field moves its view through
    // it every frame, also while the field is paused after a lost ball.
    _camera = engine::ActionCamera::create();
    if (_camera) runAction(_camera.get());
    // A dt of 0 puts the camera straight on the ball instead of easing in from its default centre.
    // As ball start and camera share the fraction 0.35, the centre's x begins at 0.
    moveCamera(_player->getPosition(), 0.0f);
}

GameScene* GameLayer::getGameScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

InputLayer* GameLayer::getInputLayer() const {
    return dynamic_cast<InputLayer*>(getChildByTag(kInputLayerTag));
}

// ---- the jump stroke ------------------------------------------------------------------

void GameLayer::touchBegan(const engine::Vec2& worldPoint) {
    _stroke.active = true;
    if (_strokeNode) _strokeNode->clear();
    // The camera shifts the field, so one screen point means different field points as the ball
    // travels. Converting on arrival pins the stroke to the course.
    _stroke.start = convertToNodeSpace(worldPoint);
}

void GameLayer::touchMoved(const engine::Vec2& worldPoint) {
    setStrokeEndAndRedraw(convertToNodeSpace(worldPoint));
}

void GameLayer::touchEnded(const engine::Vec2& worldPoint) {
    // Entered on the first lift and again after a revive, which clears playing; by then the
    // tutorial hand is already gone, hence the check before removing it.
    if (!_run.playing) {
        _player->stopAllActions();
        _player->startRotate();
        if (getChildByTag(kTutorialTag)) removeChildByTag(kTutorialTag, true);
    }
    _run.playing = true;
    setStrokeEndAndRedraw(convertToNodeSpace(worldPoint));
}

void GameLayer::setStrokeEndAndRedraw(const engine::Vec2& point) {
    // Beyond reach the stroke keeps its last end within reach.
    if (point.distance(_stroke.start) > kMaxStrokeLength) return;
    // A point exactly 220 away still counts. From a start at (100, 100), a finger at (400, 100) is
    // 300 away and leaves the end where it was.
    _stroke.end = point;
    drawEdgeJump(0.0f);
}

// Samples the segment by stepping t from 0 in hundredths of its length, two at a time, and
// stopping past the end. A stroke of 100 points gives a sample every 2 points, about 50 in all. An
// inactive stroke returns before anything is cleared.
void GameLayer::drawEdgeJump(float) {
    if (!_stroke.active) return;
    _stroke.samples.clear();
    if (_strokeNode) {
        _strokeNode->clear();
        _strokeNode->drawSegment(_stroke.start, _stroke.end, kStrokeRadius,
                                 engine::Color4F{1, 1, 1, 1});
    }
    const engine::Vec2 d = _stroke.end - _stroke.start;
    // The 100 added steps let t reach 1.98 on even the shortest stroke, enough to get to the end.
    // A stroke of zero length never passes its end, so it yields 100 copies of the start.
    const int steps = static_cast<int>(d.length()) + 100;
    // t grows by repeated addition, so whether t = 1 itself is kept depends on the rounding.
    float t = 0.0f;
    for (int k = 0; k < steps; ++k, t += kStrokeSampleStep) {
        const engine::Vec2 s = _stroke.start + d * t;
        // Both directions are tested because a stroke may run either way. When start and end share
        // a coordinate, the samples keep that value exactly and this axis never ends the loop.
        const bool beyondX = (_stroke.start.x >= _stroke.end.x && s.x < _stroke.end.x) ||
                             (_stroke.start.x <= _stroke.end.x && s.x > _stroke.end.x);
        const bool beyondY = (_stroke.start.y >= _stroke.end.y && s.y < _stroke.end.y) ||
                             (_stroke.start.y <= _stroke.end.y && s.y > _stroke.end.y);
        // Each coordinate of s moves monotonically away from the start as t grows (rounding
        // keeps the order), so the first sample beyond the end is followed by no other: the
        // rest of the steps, most of them once t passes 1, would all be thrown away.
        if (beyondX || beyondY) break;
        _stroke.samples.push_back(s);
    }
}

// ---- frame ----------------------------------------------------------------------------

void GameLayer::gameStart() {
    scheduleUpdate();
    if (auto* hand = dynamic_cast<TutorialObject*>(getChildByTag(kTutorialTag))) {
        hand->setVisible(true);
        hand->startAnimation();
    }
}

void GameLayer::gameEnd() {
    // Set before the scene is told, so an update that still arrives does nothing.
    _run.ended = true;
    unscheduleUpdate();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

void GameLayer::setFrameProbe(FrameProbe* probe) {
    frameProbe = probe;
}

void GameLayer::update(float dt) {
    if (_run.ended || !_run.playing) return;
    const engine::Vec2 p0 = _player->getPosition();
    if (frameProbe) frameProbe->begin(FrameProbe::Part::BallStep);
    _player->update(dt);
    if (frameProbe) frameProbe->end(FrameProbe::Part::BallStep);
    if (_motionStreak) _motionStreak->setPosition(_player->getPosition());
    // The oldest position still kept in the second history, so the ball comes back some way behind
    // where it was lost; with no history yet, its present place.
    _run.fallbackRevivePoint =
        _run.path.second.empty() ? _player->getPosition() : _run.path.second.front();
    // The step above may have cost the ball its life; the view then stays put for this frame,
    // while the objects pass still runs.
    if (_player->getIsAlive()) moveCamera(p0, dt);
    if (frameProbe) frameProbe->begin(FrameProbe::Part::ObjectsPass);
    checkCollisionForPlayerWithObjects();
    if (frameProbe) frameProbe->end(FrameProbe::Part::ObjectsPass);
    scoreStep();
}

void GameLayer::scoreStep() {
    // Rolling back scores nothing and leaves the mark alone, so regained ground is not paid twice:
    // with the mark at 500, a ball that falls back to 450 must reach 540.
    if (_player->getPositionX() - _run.lastScoredX < kScoreStepDistance) return;
    // One step per frame at most; the distance beyond 40 is not carried over.
    _run.lastScoredX = _player->getPositionX();
    GameScene* scene = getGameScene();
    if (!scene) return;
    scene->addScore(1);
    if (_run.newBestCuePlayed) return;
    const long long best = PrivateUserDefault::getNormalBestScore(1);
    // Tested after the point is added, and strictly: equalling the best stays silent. A stored
    // best below 1 gives no cue at all.
    if (best >= 1 && scene->getScore() > best) {
        _run.newBestCuePlayed = true;
        SoundManager::getInstance()->playSound(kHiscoreSound, false, 1.0f, 0.0f, 1.0f);
    }
}

// Each call covers 2.75 / 60, about 4.6 %, of what is left: 100 points away, the centre moves
// about 4.6 points. After 60 calls towards a still target, some 6 % of the distance remains.
void GameLayer::moveCamera(const engine::Vec2&, float dt) {
    if (!_camera) return;
    const engine::Vec2 ball = _player->getPosition();
    const engine::Vec2 target{ball.x - kCameraBallX * _visibleSize.width,
                              ball.y - kCameraBallY * _visibleSize.height};
    const engine::Vec3& current = _camera->getCenter();
    const engine::Vec2 centre{current.x, current.y};
    const engine::Vec2 toTarget = target - centre;
    // A fixed share per call, whatever dt: the camera's pace follows the frame rate.
    engine::Vec2 next =
        centre + toTarget.getNormalized() * (toTarget.length() * kCameraRate) * (1.0f / 60.0f);
    if (dt == 0.0f) next = target;
    // Centre and eye get the same x and y, with the eye 1 in front, so the view looks straight at
    // the field and is shifted without tilting.
    _camera->setCenter(next.x, next.y, 0.0f);
    _camera->setEye(next.x, next.y, 1.0f);
}

void GameLayer::pauseEnemies(bool paused) {
    for (const auto& course : _courses.enemies)
        for (EnemySprite* enemy : course) enemy->setPauseMovement(paused);
}

void GameLayer::recordBallPosition(const engine::Vec2& position) {
    // Drops a whole block once the limit is passed, not one entry per call: with a limit of 10 and
    // a drop of 4, the 11th entry leaves 7. The drop must not exceed the limit plus one, or the
    // erase would run past the end.
    const auto trimOldest = [](std::deque<engine::Vec2>& history, size_t limit, size_t drop) {
        if (history.size() > limit) history.erase(history.begin(), history.begin() + drop);
    };
    _run.path.first.push_back(position);
    _run.path.second.push_back(position);
    _run.path.third.push_back(position);
    trimOldest(_run.path.second, PlayerObject::kSecondHistoryLimit,
               PlayerObject::kSecondHistoryDrop);
    trimOldest(_run.path.first, PlayerObject::kFirstHistoryLimit, PlayerObject::kFirstHistoryDrop);
    trimOldest(_run.path.third, PlayerObject::kThirdHistoryLimit, PlayerObject::kThirdHistoryDrop);
}

// ---- filling the courses --------------------------------------------------------------

namespace {

/// The list of `course` (1 to 3), or null for any other course.
template <class T>
std::vector<T>* courseList(GameLayer::PerCourse<T>& lists, int course) {
    // Course 4, the value for a ball over the start line, has no lists and also ends here.
    if (course < 1 || course > GameLayer::kCourseCount) return nullptr;
    return &lists[static_cast<size_t>(course - 1)];
}

template <class T>
void addToCourse(GameLayer::PerCourse<T>& lists, int course, T item) {
    if (std::vector<T>* list = courseList(lists, course)) list->push_back(item);
}

}  // namespace

// The two lists grow together and share an index, so the order of calls matters: after the start
// line at 0, the walls of course c belong at 2c - 1 and 2c, such as 3 and 4 for course 2.
void GameLayer::addCourseLine(LineObject* line, std::vector<engine::Vec2> points) {
    _courses.lines.push_back(line);
    _courses.linePoints.push_back(std::move(points));
}

void GameLayer::addBufferLine(int course, LineObject* line) {
    addToCourse(_courses.bufferLines, course, line);
}

void GameLayer::addEnemy(int course, EnemySprite* enemy) {
    addToCourse(_courses.enemies, course, enemy);
}

void GameLayer::addFilledPolygon(int course, FilledPolygon* polygon) {
    addToCourse(_courses.polygons, course, polygon);
}

void GameLayer::addCoin(int course, engine::Sprite* coin) {
    addToCourse(_courses.coins, course, coin);
}

void GameLayer::addSavePoint(int course, const engine::Vec2& point) {
    addToCourse(_courses.savePoints, course, point);
}

// ---- for tests ------------------------------------------------------------------------

void GameLayer::clearCourse() {
    // The next course, the lap count and the segment window keep their values; a test that needs
    // another window sets it with setSegmentWindow.
    _courses.lines.clear();
    _courses.linePoints.clear();
    for (auto& list : _courses.bufferLines) list.clear();
    for (auto& list : _courses.enemies) list.clear();
    for (auto& list : _courses.polygons) list.clear();
    for (auto& list : _courses.coins) list.clear();
    for (auto& list : _courses.savePoints) list.clear();
    _courses.current = 1;
    // Recycling moves a loaded level's courses; a course built by hand is not one.
    _courses.recyclable = false;
}

void GameLayer::drawStroke(const engine::Vec2& start, const engine::Vec2& end) {
    // Must be set first, as drawEdgeJump ignores an inactive stroke. The length limit for touches
    // is not applied on this way in.
    _stroke.active = true;
    _stroke.start = start;
    _stroke.end = end;
    drawEdgeJump(0.0f);
}

void GameLayer::setStroke(Stroke stroke) {
    // The drawn line is not refreshed, so the screen may show another stroke than the one tested.
    _stroke = std::move(stroke);
}

void GameLayer::setBallPath(const std::deque<engine::Vec2>& positions) {
    // Nothing is trimmed here; a history over its limit loses one block at each later
    // recordBallPosition until it fits.
    _run.path.first = _run.path.second = _run.path.third = positions;
}

void GameLayer::updateListPointArray(int index, float dx) {
    if (index < 0 || static_cast<size_t>(index) >= _courses.linePoints.size()) return;
    // Moves add up in place, so passing the opposite dx undoes one. Only the stored points change,
    // not the line's node.
    for (engine::Vec2& point : _courses.linePoints[static_cast<size_t>(index)]) point.x += dx;
}

engine::Color3B GameLayer::getMotionStreakColorByPlayer() const {
    // createObjects hands this colour to the trail when building it, so the character has to be
    // chosen before the field is created.
    return motionStreakColorFor(GameManager::getInstance()->getCurrentCharacter());
}

engine::Color3B GameLayer::motionStreakColorFor(int character) {
    return BallRoster::trailColor(character);
}
