#pragma once
// A fading trail behind a moving node. The streak's own position is the head of the trail:
// move the streak (setPosition, or an action) and each update appends the new position as
// a point once it lies at least the minimum segment away from the last point laid (a head
// that stands still lays nothing, and its trail fades away). Points live
// `fadeSeconds`: their alpha falls linearly from full to zero over that time and they are
// dropped when it is spent. The trail is a strip `strokeWidth` wide through the points,
// textured along its length (u across, v from the oldest point at 0 to the head at 1) and
// tinted with the streak's colour.
//
// Points are kept in the parent's space, so the trail stays where it was laid when the
// head moves on; the streak's own scale and rotation do not apply to it.
//
// Update timing: the streak schedules its per-frame update when created; it starts
// counting when it enters the running scene. Time passes for the points only in `update`,
// so a hidden streak keeps fading, and a jump of the head while hidden has faded by the
// time it shows again (what a revived ball needs).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

class MotionStreak : public Node {
public:
    /// Most points a trail holds; the oldest go first beyond this (keeps one batch).
    static constexpr size_t kMaxPoints = 4096;

    /// `fadeSeconds` > 0, `minSegment` >= 0 (points), `strokeWidth` > 0 (points), all
    /// finite; `textureFile` is looked up in the texture cache. Null, with one log line,
    /// for bad numbers or a texture that cannot be loaded. Autoreleased.
    static MotionStreak* create(float fadeSeconds, float minSegment, float strokeWidth,
                                const Color3B& color, const std::string& textureFile);
    /// Same with a texture in hand; a null texture draws the strip in the plain colour.
    static MotionStreak* create(float fadeSeconds, float minSegment, float strokeWidth,
                                const Color3B& color, Texture2D* texture);

    /// Fast mode keeps each point's strip edge as computed when the point was added (square
    /// to the segment it ends); otherwise every update recomputes the edges, mitred at each
    /// point, for smoother bends. Off by default.
    void setFastMode(bool fast) { _fastMode = fast; }
    bool isFastMode() const { return _fastMode; }

    /// When true, the position the streak has at its first update starts the trail. When
    /// false (the default), the trail starts only once the streak has moved away from
    /// the position it had when this was set false, so a streak created at the origin and
    /// placed later never draws a line from the origin.
    void setStartingPositionInitialized(bool initialized);
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }

    /// The trail's colour (the node colour); `tintWithColor` is the same.
    void tintWithColor(const Color3B& color) { setColor(color); }

    /// Removes every point; the next update starts a new trail at the current position
    /// (even when the head has not moved).
    void reset();

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    float getFadeSeconds() const { return _fadeSeconds; }
    float getMinSegment() const { return _minSegment; }
    float getStrokeWidth() const { return _strokeWidth; }

    /// One point of the trail, in the parent's space.
    struct Point {
        Vec2 position;
        float life = 1.0f;  ///< 1 when added, 0 when spent
        Vec2 left;          ///< strip edges around the point (fast mode: as added)
        Vec2 right;
    };
    /// Oldest first.
    const std::vector<Point>& getPoints() const { return _points; }

    /// Ages the points by `dt` seconds, drops the spent ones and appends the head.
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    MotionStreak() = default;
    bool initWithFade(float fadeSeconds, float minSegment, float strokeWidth, const Color3B& color,
                      Texture2D* texture);

private:
    void appendPoint(const Vec2& position);
    /// Edges of every point mitred between its neighbours.
    void recomputeEdges();
    void edgesSquareTo(Point& point, const Vec2& direction) const;

    float _fadeSeconds = 1.0f;
    float _minSegment = 0.0f;
    float _strokeWidth = 1.0f;
    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Vec2 _waitingFrom;  // the position a not-yet-started trail waits to leave
    RefPtr<Texture2D> _texture;
    BlendFunc _blend = BlendFunc::alphaPremultiplied();
    std::vector<Point> _points;
    Vec2 _lastAppended;
    bool _hasLastAppended = false;
    std::vector<Vertex> _vertices;  // reused every frame
    std::vector<uint16_t> _indices;
};

}  // namespace engine
