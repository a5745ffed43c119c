#pragma once
// The bot's picture of the play field around the ball, read once per decision through the
// field's read-only getters: the walls (deadly), the buffer lines (safe but throwing the
// ball about, so kept clear of), the enemies' boxes predicted frame by frame from their
// movement rules, the coins still to be taken and the part of the field the screen shows.
// Everything is in play-field points.

#include <vector>

#include "engine/base/Math.h"
#include "platform/autoplay/BallModel.h"

class GameLayer;

namespace autoplay {

struct Segment {
    engine::Vec2 a, b;
};

/// How close a predicted ball comes to harm in one frame.
struct Contact {
    bool deadly = false;          ///< a wall or an enemy would end the ball
    bool buffer = false;          ///< a buffer line would throw it
    float clearance = 1e9f;       ///< points to the nearest wall, buffer or enemy box
    float enemyClearance = 1e9f;  ///< points to the nearest enemy box
};

class FieldModel {
public:
    /// Frames ahead for which enemy boxes are predicted; later frames see them there.
    static constexpr int kHorizonFrames = 300;

    /// Reads the field around its ball. `field` is only read.
    explicit FieldModel(const GameLayer& field);

    const BallRules& rules() const { return _rules; }
    const BallState& ball() const { return _ball; }
    const std::vector<engine::Vec2>& approachHistory() const { return _history; }
    /// The visible part of the field, shrunk by a margin that strokes keep from the edge.
    const engine::Rect& reachableView() const { return _view; }

    /// The harm a ball at `position` with box half `half` meets in the frame `frame` frames
    /// from now (1 = the coming frame).
    Contact contactAt(const engine::Vec2& position, float half, int frame) const;
    /// Height of the wall under and over `position` (the corridor there); false when no
    /// wall spans its x on that side.
    bool floorBelow(const engine::Vec2& position, float& y) const {
        return corridorWall(position, true, y);
    }
    bool ceilingAbove(const engine::Vec2& position, float& y) const {
        return corridorWall(position, false, y);
    }
    /// The index of a coin still to be taken that a ball at `position` with box half `half`
    /// collects, or -1.
    int coinAt(const engine::Vec2& position, float half) const;
    size_t coinCount() const { return _coins.size(); }

private:
    /// An enemy's box, predicted frame by frame as far as the predictions are asked for.
    struct EnemyTrack {
        enum class Motion { Still, Orbit, Shuttle } motion = Motion::Still;
        engine::AffineTransform toField;  ///< enemy space to play field
        engine::Vec2 boxNow;              ///< the box sprite's position now (field)
        float step = 0.0f;                ///< degrees (orbit, signed) or points (shuttle) per frame
        engine::Vec2 centre;              ///< orbit centre, enemy space
        double radius = 0.0;              ///< orbit radius
        engine::Vec2 ends[2];             ///< shuttle ends, enemy space
        // Where the prediction has got to: the box at boxes.size() - 1 frames from now.
        mutable std::vector<engine::Rect> boxes;
        mutable float angle = 0.0f;
        mutable engine::Vec2 point;
        mutable int target = 1;
    };
    const engine::Rect& boxAt(const EnemyTrack& track, int frame) const;
    struct SegmentGrid {
        float originX = 0.0f;
        std::vector<std::vector<int>> cells;
        std::vector<Segment> segments;
        void build(float fromX, float toX, float margin);
        const std::vector<int>* near(float x) const;
    };

    bool corridorWall(const engine::Vec2& position, bool below, float& y) const;
    void readWalls(const GameLayer& field);
    void readBuffers(const GameLayer& field);
    void readEnemies(const GameLayer& field);
    void readCoins(const GameLayer& field);

    BallRules _rules;
    BallState _ball;
    std::vector<engine::Vec2> _history;
    engine::Rect _view;
    SegmentGrid _walls;
    SegmentGrid _courseWalls;  ///< the corridors' walls alone (no start line), for heights
    SegmentGrid _buffers;
    std::vector<EnemyTrack> _enemies;
    std::vector<engine::Vec2> _coins;
};

}  // namespace autoplay
