#pragma once
// The play field: the ball, the course of the level, the player's jump stroke, the camera
// and the touch layer. Its frame: set-up, the per-frame update (ball, trail, camera,
// objects pass, score step), the capture of the jump stroke from the touch layer, and the
// start and end of the run.
//
// Coordinates. Everything the field holds is in its own space. The camera (a look-at camera
// action running on the field) shifts the whole field by minus its centre, and eases that
// centre toward the ball so that the ball settles at 35 % of the visible width and half the
// visible height.
//
// The state is plain members shared with the ball (which appends to the position
// histories) and with the level, collision, death and recycling code of the same class.
// The per-course lists hold children of the field, which lives as long as they do.

#include <array>
#include <deque>
#include <vector>

#include "Game/TouchDelegate.h"
#include "engine/actions/ActionCamera.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"

namespace engine {
class DrawNode;
class EventCustom;
class MotionStreak;
class Sprite;
}  // namespace engine

class EnemySprite;
class FilledPolygon;
class GameScene;
class InputLayer;
class LineObject;
class PlayerObject;
class TutorialObject;

class GameLayer : public engine::Node, public TouchDelegate {
public:
    // Children (tag = z-order unless noted).
    static constexpr int kEffectCircleTag = 7;
    static constexpr int kMotionStreakTag = 11;
    static constexpr int kPlayerTag = 12;
    static constexpr int kBurstEffectTag = 16;
    static constexpr int kTutorialTag = 18;
    static constexpr int kInputLayerTag = 21;
    static constexpr int kStrokeZOrder = 100;  // no tag

    /// Longest jump stroke, in points from where the finger went down.
    static constexpr float kMaxStrokeLength = 220.0f;
    /// Stroke samples are taken every 2 % of its length.
    static constexpr float kStrokeSampleStep = 0.02f;
    static constexpr float kStrokeRadius = 2.0f;
    /// Where the ball starts and where the camera keeps it, as fractions of the view.
    static constexpr float kBallStartX = 0.35f;
    static constexpr float kCameraBallX = 0.35f;
    static constexpr float kCameraBallY = 0.5f;
    /// Share of the remaining distance the camera covers per call is kCameraRate / 60.
    static constexpr float kCameraRate = 2.75f;
    /// Points of progress to the right per score step.
    static constexpr float kScoreStepDistance = 40.0f;
    static constexpr float kCourseXOffset = 0.25f;
    static constexpr int kCourseCount = 3;
    /// The wall test samples each step of a nearby course line this many times more than
    /// its whole points of length.
    static constexpr int kWallExtraSamples = 100;
    /// Most samples one frame's line tests may take over every line of a level (walls once,
    /// buffer lines once per sub-step of the ball). The loader leaves out lines beyond it:
    /// the shipped level takes about 68,000; a hostile file would stall every frame.
    static constexpr double kMaxLevelLineSamples = 1 << 22;

    /// Null (logged) when the ball cannot be made. Autoreleased.
    static GameLayer* create();
    bool init() override;

    /// The parent when it is the play scene, else null.
    GameScene* getGameScene() const;
    /// The child with tag 21, if it is the touch layer.
    InputLayer* getInputLayer() const;
    PlayerObject* getPlayer() const { return player; }
    engine::ActionCamera* getCamera() const { return camera.get(); }

    /// Marks the parts of the per-frame update for a benchmark that times them. When one is
    /// set, `begin` and `end` bracket the ball's step (with its collision tests) and the
    /// objects pass of every field. Not owned; main thread only.
    class FrameProbe {
    public:
        enum class Part { BallStep, ObjectsPass };
        virtual ~FrameProbe() = default;
        virtual void begin(Part part) = 0;
        virtual void end(Part part) = 0;
    };
    /// Null removes the probe.
    static void setFrameProbe(FrameProbe* probe);

    // Read-only views of the field's state, for the drivers that watch a run (the autoplay
    // bot, the trace). Lists are in play-field points; per-course lists index course - 1.
    bool isPlaying() const { return playing; }
    bool isStrokeActive() const { return strokeActive; }
    const std::vector<engine::Vec2>& getStrokeSamples() const { return strokeSamples; }
    const std::deque<engine::Vec2>& getFirstPositionHistory() const {
        return firstPositionHistory;
    }
    int getCurrentCourse() const { return currentCourse; }
    int getNextCourse() const { return nextCourse; }
    int getLapCount() const { return lapCount; }
    const std::vector<LineObject*>& getCourseLines() const { return courseLines; }
    const std::vector<std::vector<engine::Vec2>>& getCourseLinePoints() const {
        return courseLinePoints;
    }
    const std::array<std::vector<LineObject*>, kCourseCount>& getBufferLinesPerCourse() const {
        return bufferLines;
    }
    const std::array<std::vector<EnemySprite*>, kCourseCount>& getEnemiesPerCourse() const {
        return enemies;
    }
    const std::array<std::vector<engine::Sprite*>, kCourseCount>& getCoinsPerCourse() const {
        return coins;
    }

    // Touches from the touch layer, in world points.
    void changeTouchStatus(InputLayer::TouchStatus) override {}
    void changeTouchMoved(const engine::Vec2&) override {}
    void touchBegan(const engine::Vec2& worldPoint) override;
    void touchMoved(const engine::Vec2& worldPoint) override;
    void touchEnded(const engine::Vec2& worldPoint) override;

    /// Redraws and resamples the jump stroke (the argument has no effect).
    void drawEdgeJump(float unused);
    /// Moves the camera toward the ball: by kCameraRate / 60 of the remaining distance, or
    /// onto it when `dt` is exactly 0. The point is not used.
    void moveCamera(const engine::Vec2& unused, float dt);
    /// Starts the per-frame update and the tutorial hand; the ball waits for the first
    /// finished stroke.
    void gameStart();
    /// Stops the field and ends the run on the play scene.
    void gameEnd();
    void update(float dt) override;

    void pauseEnemies(bool paused);
    /// Adds `dx` to the x of every point of course line points entry `index` (none when the
    /// index is out of range).
    void updateListPointArray(int index, float dx);
    /// The trail colour of the chosen ball; white for an unknown ball.
    engine::Color3B getMotionStreakColorByPlayer() const;
    static engine::Color3B motionStreakColorFor(int character);

    // Level, collision, death and recycling: their bodies are filled in by that code.
    void initLevels();
    virtual void checkCollision();
    virtual void checkCollisionForPlayerWithBuffer();
    virtual void checkCollisionForPlayerWithObjects();
    void playerDie();
    void revivePlayer();
    void showPopupContinue();

    // ---- the play field's state --------------------------------------------------------
    engine::Size visibleSize;
    PlayerObject* player = nullptr;
    engine::Sprite* effectCircle = nullptr;
    engine::MotionStreak* motionStreak = nullptr;
    engine::DrawNode* strokeNode = nullptr;
    engine::Vec2 strokeStart{-100, -100};
    engine::Vec2 strokeEnd{-100, -100};
    std::vector<engine::Vec2> strokeSamples;
    bool strokeActive = false;
    bool playing = false;
    bool runEnded = false;
    float lastScoredX = 0.0f;
    bool newBestCuePlayed = false;
    engine::RefPtr<engine::ActionCamera> camera;
    engine::Vec2 fallbackRevivePoint;
    std::deque<engine::Vec2> firstPositionHistory;
    std::deque<engine::Vec2> secondPositionHistory;
    std::deque<engine::Vec2> thirdPositionHistory;
    int currentCourse = 1;
    int nextCourse = 1;
    int lapCount = 0;
    bool recyclingBusy = false;
    float segmentWindow = 0.0f;
    bool bufferContact = false;
    engine::Vec2 lastBufferSegmentStart;
    engine::Vec2 lastBufferSegmentEnd;
    float courseXOffset = 0.0f;
    float defaultLineWidth = 0.0f;
    float startHeight = 0.0f;
    LineObject* startLine = nullptr;
    std::vector<LineObject*> courseLines;
    std::vector<std::vector<engine::Vec2>> courseLinePoints;
    std::array<std::vector<LineObject*>, kCourseCount> bufferLines;
    std::array<std::vector<EnemySprite*>, kCourseCount> enemies;
    std::array<std::vector<FilledPolygon*>, kCourseCount> filledPolygons;
    std::array<std::vector<engine::Sprite*>, kCourseCount> coins;
    std::array<std::vector<engine::Vec2>, kCourseCount> savePoints;

    // ---- collision and bounce; death, continue and revive -------------------------------
    /// The ball part of losing it: stopped, hidden, burst, enemies and touches frozen.
    void resetPlayerValues();
    /// Shows and refreshes the lines around the ball's new place and finds its course.
    void updateLinesWhenRetry();
    /// Starts the rewarded video; true when it started.
    bool showVideoAd();
    /// The continue granted by a watched video: a heart back, then the ball revives.
    void rewardAfterWatchVideo();
    /// Listener of "Video_Completed" (the event is not read).
    void coinBonusCallBack(engine::EventCustom* event);
    // The objects pass's per-frame selections, kept so their storage is reused each frame.
    std::vector<EnemySprite*> nearEnemies;
    std::vector<FilledPolygon*> nearPolygons;

    // ---- level loading and course recycling ---------------------------------------------
    // Children made from the level (tag = z-order unless noted).
    static constexpr int kFilledPolygonTag = 6;
    static constexpr int kBufferLineTag = 8;
    static constexpr int kCourseLineTag = 9;
    static constexpr int kStartLineZOrder = 10;  // tag kCourseLineTag
    static constexpr int kEnemyTag = 10;
    static constexpr int kCoinTag = 15;
    /// The level file, with the sample type in place of the number.
    static constexpr const char* kLevelFileFormat = "data/samplelc%d.tmx";

    /// The last step of the objects pass: once the ball has left the course furthest behind
    /// (its walls hidden), that course is set down ahead of the others; moving left undoes
    /// it course by course. Does nothing while `recyclingBusy` or when the level's course
    /// lines are not the start line followed by two walls of each course in order.
    void recycleCourses();
    /// Moves everything of course `course` (1 to 3) but its walls' nodes by `dx` along x:
    /// buffer lines, wall points, save points, enemies (stopped), polygons and coins (made
    /// collectable again).
    void shiftCourse(int course, float dx);
    /// Whether the loaded course lines have the layout recycling relies on.
    bool coursesRecyclable = false;

protected:
    GameLayer() = default;

private:
    void createObjects();
    void scoreStep();
    void setStrokeEndAndRedraw(const engine::Vec2& point);
};
