#include "Game/GameLayer.h"

#include <cmath>
#include <new>

#include "Game/GameScene.h"
#include "Game/InputLayer.h"
#include "Game/Object/EnemySprite.h"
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

GameLayer::FrameProbe* frameProbe = nullptr;

}  // namespace

GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool GameLayer::init() {
    if (!Node::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);

    if (InputLayer* input = InputLayer::create()) {
        addChild(input, kInputLayerTag, kInputLayerTag);
        input->setTouchEnabled(true);
        input->setTouchDelegate(this);
    }

    strokeStart = strokeEnd = engine::Vec2{-100, -100};
    strokeActive = playing = runEnded = newBestCuePlayed = false;
    bufferContact = recyclingBusy = false;
    currentCourse = nextCourse = 1;
    lapCount = 0;
    segmentWindow = 0.0f;
    courseXOffset = kCourseXOffset * visibleSize.width;
    lastBufferSegmentStart = lastBufferSegmentEnd = engine::Vec2{};
    // Mid-screen until a start line says otherwise, so a field without a level still shows
    // its ball.
    startHeight = 0.5f * visibleSize.height;

    initLevels();

    player = PlayerObject::create();
    if (!player) return false;
    createObjects();
    checkCollisionForPlayerWithObjects();
    return true;
}

void GameLayer::createObjects() {
    strokeNode = engine::DrawNode::create();
    addChild(strokeNode, kStrokeZOrder);

    player->setPosition(kBallStartX * visibleSize.width, startHeight);
    addChild(player, kPlayerTag, kPlayerTag);
    const engine::Rect ballBox = player->getBoundingBox();

    if (TutorialObject* hand = TutorialObject::create()) {
        const float drop = kTutorialDropPerHeight * hand->getContentSize().height;
        hand->setPosition(ballBox.getMidX(), ballBox.getMinY() - drop);
        hand->setVisible(false);
        addChild(hand, kTutorialTag, kTutorialTag);
    }

    const float ballWidth = ballBox.size.width;
    motionStreak = engine::MotionStreak::create(
        kStreakFadeSeconds, kStreakMinSegmentPerWidth * ballWidth, kStreakWidthPerWidth * ballWidth,
        getMotionStreakColorByPlayer(), kStreakTexture);
    if (motionStreak) {
        motionStreak->setStartingPositionInitialized(true);
        motionStreak->setFastMode(true);
        motionStreak->setPosition(player->getPosition());
        addChild(motionStreak, kMotionStreakTag, kMotionStreakTag);
    }

    lastScoredX = player->getPositionX();

    effectCircle = engine::Sprite::createWithSpriteFrameName(kEffectCircleFrame);
    if (effectCircle) {
        effectCircle->setScale(0.0f);
        effectCircle->setOpacity(0);
        effectCircle->setPosition(player->getPosition());
        addChild(effectCircle, kEffectCircleTag, kEffectCircleTag);
    }

    // Kept in a RefPtr as well as by the action manager: the field moves its view through
    // it every frame, also while the field is paused after a lost ball.
    camera = engine::ActionCamera::create();
    if (camera) runAction(camera.get());
    moveCamera(player->getPosition(), 0.0f);
}

GameScene* GameLayer::getGameScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

InputLayer* GameLayer::getInputLayer() const {
    return dynamic_cast<InputLayer*>(getChildByTag(kInputLayerTag));
}

// ---- the jump stroke ------------------------------------------------------------------

void GameLayer::touchBegan(const engine::Vec2& worldPoint) {
    strokeActive = true;
    if (strokeNode) strokeNode->clear();
    strokeStart = convertToNodeSpace(worldPoint);
}

void GameLayer::touchMoved(const engine::Vec2& worldPoint) {
    setStrokeEndAndRedraw(convertToNodeSpace(worldPoint));
}

void GameLayer::touchEnded(const engine::Vec2& worldPoint) {
    if (!playing) {
        player->stopAllActions();
        player->startRotate();
        if (getChildByTag(kTutorialTag)) removeChildByTag(kTutorialTag, true);
    }
    playing = true;
    setStrokeEndAndRedraw(convertToNodeSpace(worldPoint));
}

void GameLayer::setStrokeEndAndRedraw(const engine::Vec2& point) {
    // Beyond reach the stroke keeps its last end within reach.
    if (point.distance(strokeStart) > kMaxStrokeLength) return;
    strokeEnd = point;
    drawEdgeJump(0.0f);
}

void GameLayer::drawEdgeJump(float) {
    if (!strokeActive) return;
    strokeSamples.clear();
    if (strokeNode) {
        strokeNode->clear();
        strokeNode->drawSegment(strokeStart, strokeEnd, kStrokeRadius, engine::Color4F{1, 1, 1, 1});
    }
    const engine::Vec2 d = strokeEnd - strokeStart;
    const int steps = static_cast<int>(d.length()) + 100;
    // t grows by repeated addition, so whether t = 1 itself is kept depends on the rounding.
    float t = 0.0f;
    for (int k = 0; k < steps; ++k, t += kStrokeSampleStep) {
        const engine::Vec2 s = strokeStart + d * t;
        const bool beyondX = (strokeStart.x >= strokeEnd.x && s.x < strokeEnd.x) ||
                             (strokeStart.x <= strokeEnd.x && s.x > strokeEnd.x);
        const bool beyondY = (strokeStart.y >= strokeEnd.y && s.y < strokeEnd.y) ||
                             (strokeStart.y <= strokeEnd.y && s.y > strokeEnd.y);
        if (!beyondX && !beyondY) strokeSamples.push_back(s);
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
    runEnded = true;
    unscheduleUpdate();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

void GameLayer::setFrameProbe(FrameProbe* probe) {
    frameProbe = probe;
}

void GameLayer::update(float dt) {
    if (runEnded || !playing) return;
    const engine::Vec2 p0 = player->getPosition();
    if (frameProbe) frameProbe->begin(FrameProbe::Part::BallStep);
    player->update(dt);
    if (frameProbe) frameProbe->end(FrameProbe::Part::BallStep);
    if (motionStreak) motionStreak->setPosition(player->getPosition());
    fallbackRevivePoint =
        secondPositionHistory.empty() ? player->getPosition() : secondPositionHistory.front();
    if (player->getIsAlive()) moveCamera(p0, dt);
    if (frameProbe) frameProbe->begin(FrameProbe::Part::ObjectsPass);
    checkCollisionForPlayerWithObjects();
    if (frameProbe) frameProbe->end(FrameProbe::Part::ObjectsPass);
    scoreStep();
}

void GameLayer::scoreStep() {
    if (player->getPositionX() - lastScoredX < kScoreStepDistance) return;
    // One step per frame at most; the distance beyond 40 is not carried over.
    lastScoredX = player->getPositionX();
    GameScene* scene = getGameScene();
    if (!scene) return;
    scene->addScore(1);
    if (newBestCuePlayed) return;
    const long long best = PrivateUserDefault::getNormalBestScore(1);
    if (best >= 1 && scene->getScore() > best) {
        newBestCuePlayed = true;
        SoundManager::getInstance()->playSound(kHiscoreSound, false, 1.0f, 0.0f, 1.0f);
    }
}

void GameLayer::moveCamera(const engine::Vec2&, float dt) {
    if (!camera) return;
    const engine::Vec2 ball = player->getPosition();
    const engine::Vec2 target{ball.x - kCameraBallX * visibleSize.width,
                              ball.y - kCameraBallY * visibleSize.height};
    const engine::Vec3& current = camera->getCenter();
    const engine::Vec2 centre{current.x, current.y};
    const engine::Vec2 toTarget = target - centre;
    // A fixed share per call, whatever dt: the camera's pace follows the frame rate.
    engine::Vec2 next =
        centre + toTarget.getNormalized() * (toTarget.length() * kCameraRate) * (1.0f / 60.0f);
    if (dt == 0.0f) next = target;
    camera->setCenter(next.x, next.y, 0.0f);
    camera->setEye(next.x, next.y, 1.0f);
}

void GameLayer::pauseEnemies(bool paused) {
    for (const auto& course : enemies)
        for (EnemySprite* enemy : course) enemy->setPauseMovement(paused);
}

void GameLayer::updateListPointArray(int index, float dx) {
    if (index < 0 || static_cast<size_t>(index) >= courseLinePoints.size()) return;
    for (engine::Vec2& point : courseLinePoints[static_cast<size_t>(index)]) point.x += dx;
}

engine::Color3B GameLayer::getMotionStreakColorByPlayer() const {
    return motionStreakColorFor(GameManager::getInstance()->getCurrentCharacter());
}

engine::Color3B GameLayer::motionStreakColorFor(int character) {
    return BallRoster::trailColor(character);
}
