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
// State. Grouped as the field speaks of it: the stroke, the courses (what the level put
// where, and which course the ball is in), the run (playing, ended, the ball's recent
// path) and the contact with a buffer line. It is private: the rest of the game reads it
// through const getters, the ball records its path through `recordBallPosition`, the level
// loader fills the courses through the `add...` operations, and tests set the few things a
// frame of play cannot set up for them through the entry points marked "For tests". The
// per-course lists hold children of the field, which lives as long as they do.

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
    PlayerObject* getPlayer() const { return _player; }
    engine::ActionCamera* getCamera() const { return _camera.get(); }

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
    bool isPlaying() const { return _run.playing; }
    bool isStrokeActive() const { return _stroke.active; }
    const std::vector<engine::Vec2>& getStrokeSamples() const { return _stroke.samples; }
    const std::deque<engine::Vec2>& getFirstPositionHistory() const { return _run.path.first; }
    int getCurrentCourse() const { return _courses.current; }
    int getNextCourse() const { return _courses.next; }
    int getLapCount() const { return _courses.lap; }
    const std::vector<LineObject*>& getCourseLines() const { return _courses.lines; }
    const std::vector<std::vector<engine::Vec2>>& getCourseLinePoints() const {
        return _courses.linePoints;
    }
    const std::array<std::vector<LineObject*>, kCourseCount>& getBufferLinesPerCourse() const {
        return _courses.bufferLines;
    }
    const std::array<std::vector<EnemySprite*>, kCourseCount>& getEnemiesPerCourse() const {
        return _courses.enemies;
    }
    const std::array<std::vector<engine::Sprite*>, kCourseCount>& getCoinsPerCourse() const {
        return _courses.coins;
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

    // ---- the play field's state -------------------------------------------------------
    template <class T>
    using PerCourse = std::array<std::vector<T>, kCourseCount>;

    /// The jump stroke, in play-field points: a straight segment from where the finger went
    /// down to where it last was within kMaxStrokeLength.
    struct Stroke {
        engine::Vec2 start{-100, -100};
        engine::Vec2 end{-100, -100};
        /// Points along it every kStrokeSampleStep of its length; the bounce tests these.
        std::vector<engine::Vec2> samples;
        /// Set when a finger goes down, cleared by a bounce on the stroke.
        bool active = false;
    };

    /// The ball's positions after each motion sub-step, oldest first. The stroke bounce
    /// looks back along the first (and empties it), the buffer bounce along the third, the
    /// revive point along the second.
    struct BallPath {
        std::deque<engine::Vec2> first;
        std::deque<engine::Vec2> second;
        std::deque<engine::Vec2> third;
    };

    /// The run as the field sees it.
    struct Run {
        /// The ball moves: set by the first finished stroke, cleared on revive.
        bool playing = false;
        /// Set by `gameEnd`; the update does nothing from then on.
        bool ended = false;
        /// The ball's x at the last score step.
        float lastScoredX = 0.0f;
        bool newBestCuePlayed = false;
        /// Where a lost ball comes back when no save point is near: refreshed every frame.
        engine::Vec2 fallbackRevivePoint;
        BallPath path;
    };

    /// What the level put where, and where the ball is in it. Course lines are indexed by
    /// position: 0 the start line, then the two walls of course 1, 2 and 3 in turn;
    /// per-course lists index course - 1.
    struct Courses {
        LineObject* startLine = nullptr;
        std::vector<LineObject*> lines;
        /// One entry per course line: its vertices in play-field points, moved along when
        /// its course is recycled (the line nodes' own positions are not compared).
        std::vector<std::vector<engine::Vec2>> linePoints;
        PerCourse<LineObject*> bufferLines;
        PerCourse<EnemySprite*> enemies;
        PerCourse<FilledPolygon*> polygons;
        PerCourse<engine::Sprite*> coins;
        PerCourse<engine::Vec2> savePoints;
        /// 1, 2, 3 while the ball is in that course, 4 over the start line.
        int current = 1;
        /// The course furthest behind, the next one to be moved ahead.
        int next = 1;
        /// Forward moves not yet undone.
        int lap = 0;
        bool recyclingBusy = false;
        /// Whether the course lines have the layout recycling relies on.
        bool recyclable = false;
        /// The longest step between two vertices of any line: how far around the ball the
        /// line tests look.
        float segmentWindow = 0.0f;
        /// Added to the x of every object of the level.
        float xOffset = 0.0f;
        float defaultLineWidth = 0.0f;
        /// The y of the ball's start, from the start line.
        float startHeight = 0.0f;
    };

    /// The buffer segment the ball last bounced on, while it stays in contact.
    struct BufferContact {
        bool touching = false;
        engine::Vec2 segmentStart;
        engine::Vec2 segmentEnd;
    };

    const engine::Size& getVisibleSize() const { return _visibleSize; }
    const Stroke& getStroke() const { return _stroke; }
    const Run& getRun() const { return _run; }
    const Courses& getCourses() const { return _courses; }
    const BufferContact& getBufferContact() const { return _bufferContact; }
    engine::DrawNode* getStrokeNode() const { return _strokeNode; }
    engine::Sprite* getEffectCircle() const { return _effectCircle; }
    engine::MotionStreak* getMotionStreak() const { return _motionStreak; }

    /// Appends where the ball now is to its three position histories and trims them to
    /// their limits (PlayerObject's k...HistoryLimit). Called by the ball after every
    /// motion sub-step.
    void recordBallPosition(const engine::Vec2& position);

    // Filling the courses: the level loader does it, tests building a course by hand do the
    // same. The field keeps the nodes in its lists only; adding them as children is the
    // caller's. `course` is 1 to 3; anything else adds nothing.
    /// The next course line, with its vertices in play-field points.
    void addCourseLine(LineObject* line, std::vector<engine::Vec2> points);
    void addBufferLine(int course, LineObject* line);
    void addEnemy(int course, EnemySprite* enemy);
    void addFilledPolygon(int course, FilledPolygon* polygon);
    void addCoin(int course, engine::Sprite* coin);
    void addSavePoint(int course, const engine::Vec2& point);

    // For tests: the few states a frame of play cannot set up on demand.
    /// The field as if its level had held nothing: every course list emptied, the ball in
    /// course 1, nothing to recycle. The level's nodes stay on screen, out of every list.
    void clearCourse();
    /// A drawn stroke from `start` to `end`, sampled as a finished touch would leave it.
    void drawStroke(const engine::Vec2& start, const engine::Vec2& end);
    /// The stroke exactly as given, samples included (no resampling).
    void setStroke(Stroke stroke);
    /// The ball's recent positions, oldest first, in all three histories.
    void setBallPath(const std::deque<engine::Vec2>& positions);
    void setCurrentCourse(int course) { _courses.current = course; }
    void setSegmentWindow(float window) { _courses.segmentWindow = window; }
    void setBufferContact(const BufferContact& contact) { _bufferContact = contact; }
    void setFallbackRevivePoint(const engine::Vec2& point) { _run.fallbackRevivePoint = point; }
    /// The score step counts from here.
    void setLastScoredX(float x) { _run.lastScoredX = x; }
    void setRecyclingBusy(bool busy) { _courses.recyclingBusy = busy; }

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
    /// it course by course. Does nothing while recycling is busy or when the level's course
    /// lines are not the start line followed by two walls of each course in order.
    void recycleCourses();
    /// Moves everything of course `course` (1 to 3) but its walls' nodes by `dx` along x:
    /// buffer lines, wall points, save points, enemies (stopped), polygons and coins (made
    /// collectable again).
    void shiftCourse(int course, float dx);

protected:
    GameLayer() = default;

private:
    void createObjects();
    void scoreStep();
    void setStrokeEndAndRedraw(const engine::Vec2& point);

    engine::Size _visibleSize;
    PlayerObject* _player = nullptr;
    engine::Sprite* _effectCircle = nullptr;
    engine::MotionStreak* _motionStreak = nullptr;
    engine::DrawNode* _strokeNode = nullptr;
    engine::RefPtr<engine::ActionCamera> _camera;
    Stroke _stroke;
    Run _run;
    Courses _courses;
    BufferContact _bufferContact;
    // The objects pass's per-frame selections, kept so their storage is reused each frame.
    std::vector<EnemySprite*> _nearEnemies;
    std::vector<FilledPolygon*> _nearPolygons;
};
