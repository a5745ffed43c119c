#pragma once
// A fixed polyline of the course (a floor, a wall, a buffer line or the start line), drawn
// with sprites only: one stretched, rotated bar per segment, a darker and thicker copy of
// it beneath as an outline, and round joints on the vertices.
//
// The line keeps its points in its own space and reports them in its parent's space
// (`getPolylinePoints`) for the collision code. The sprites are built by
// `setPolylinePoints`, so the flags that change the drawing (`isBufferLine`,
// `NoRoundPoint`, `IsStartLine`, `lineCourse`) must be set before it.
//
// Pictures: "main_line_2_2.png" (the segment bar; its height is the line's thickness) and
// "node.png" (a joint), standalone image files found through FileUtils. A missing picture
// logs one line and leaves the sprites it would have made out; the rest of the line works.

#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Layer.h"

namespace engine {
class Sprite;
}  // namespace engine

class LineObject : public engine::Layer {
public:
    static constexpr engine::Color3B kLineColor{255, 255, 255};
    static constexpr engine::Color3B kBufferLineColor{255, 193, 0};
    static constexpr engine::Color3B kOutlineColor{26, 24, 23};

    /// Course numbers the level gives to `lineCourse`.
    static constexpr int kStartLineCourse = 4;

    // Child z-orders, back to front; every bar (segment, outline) is tagged kBarTag.
    static constexpr int kDarkJointZOrder = 0;
    static constexpr int kOutlineZOrder = 1;
    static constexpr int kJointZOrder = 1;
    static constexpr int kSegmentZOrder = 2;
    static constexpr int kBarTag = 2;

    /// An empty line (the level loader's factory): width 5, flags cleared, one empty draw
    /// node (z-order and tag 0). Autoreleased; null when initialisation fails.
    static LineObject* create();
    /// A line built from `points` at once, with three empty draw nodes (z-order and tag 1, 3
    /// and 0). Autoreleased; null when initialisation fails.
    static LineObject* createWithPolylinePoints(const std::vector<engine::Vec2>& points);

    bool init() override;
    virtual bool initWithPolylinePoints(const std::vector<engine::Vec2>& points);

    // ---- stored properties ------------------------------------------------------------
    /// Nominal width from the level; the drawn thickness comes from the segment picture.
    virtual float getLineWidth() const { return _lineWidth; }
    void setLineWidth(float width) { _lineWidth = width; }
    /// Sum of the bounding-box widths of every `setPolylinePoints` so far.
    virtual float getSizeWidth() const { return _sizeWidth; }
    /// 1 to 3: wall of that course; 4: the start line; 0: any other line. Set before
    /// `setPolylinePoints`, 2 leaves out the first joint and 3 the first and last.
    virtual int getlineCourse() const { return _lineCourse; }
    virtual void setlineCourse(int course) { _lineCourse = course; }
    virtual int getlineIndex() const { return _lineIndex; }
    virtual void setlineIndex(int index) { _lineIndex = index; }
    virtual bool getisLineCourse() const { return _isLineCourse; }
    virtual void setisLineCourse(bool value) { _isLineCourse = value; }
    /// Amber, no outline, joints on every vertex.
    virtual bool getisBufferLine() const { return _isBufferLine; }
    virtual void setisBufferLine(bool value) { _isBufferLine = value; }
    virtual bool getisCheckVertex() const { return _isCheckVertex; }
    virtual void setisCheckVertex(bool value) { _isCheckVertex = value; }
    virtual bool getisResetPosition() const { return _isResetPosition; }
    virtual void setisResetPosition(bool value) { _isResetPosition = value; }
    /// Leaves out the dark joints beneath the coloured ones.
    virtual bool getNoRoundPoint() const { return _noRoundPoint; }
    virtual void setNoRoundPoint(bool value) { _noRoundPoint = value; }
    /// Draws the outline as a thinner bar plus an offset second bar.
    virtual bool getIsStartLine() const { return _isStartLine; }
    virtual void setIsStartLine(bool value) { _isStartLine = value; }

    // ---- geometry ---------------------------------------------------------------------
    /// The bounding rectangle of the points, through node-to-parent. Hides (does not
    /// override) the node's version: call it on a LineObject.
    virtual engine::Rect getBoundingBox() const;
    /// Size of the bounding rectangle of the points (also the node's content size).
    virtual const engine::Size& getContentSize() const { return _boundingRect.size; }
    /// The points' bounding rectangle in the line's own space.
    const engine::Rect& getBoundingRect() const { return _boundingRect; }

    /// Replaces the polyline (in the line's own space) and builds the sprites. Points that
    /// are not finite are left out, with one log line.
    void setPolylinePoints(const std::vector<engine::Vec2>& points);
    /// The polyline in the parent's space, through the current node-to-parent transform.
    /// Held by the line: valid until its next call or until the line changes (the
    /// collision tests read it every sub-step, so it is not copied out).
    const std::vector<engine::Vec2>& getPolylinePoints();
    /// The polyline in the line's own space.
    const std::vector<engine::Vec2>& getLocalPolylinePoints() const { return _points; }
    /// Straight distance from the first to the last point (own space); 0 when empty.
    float getDistanceLine() const;

    /// Lays the segment, outline and joint sprites out along the points. Joints and the
    /// start line's extra bars of an earlier layout are replaced, not stacked.
    void updateLineWidth();
    /// Shows exactly the sprites whose centre x (in the parent) lies within 400 points of
    /// a view whose left edge is at `x` - 0.35 * window width. The sprites' visibility is the
    /// line's alone: between two layouts it only changes the sprites that enter or leave
    /// that reach since the last call.
    void updateLineSprite(float x);

    // ---- the sprites, for the play field's tests and tools ----------------------------
    const std::vector<engine::RefPtr<engine::Sprite>>& getSegmentSprites() const {
        return _segmentSprites;
    }
    const std::vector<engine::RefPtr<engine::Sprite>>& getOutlineSprites() const {
        return _outlineSprites;
    }
    /// Coloured and dark joints, in creation order.
    const std::vector<engine::RefPtr<engine::Sprite>>& getJointSprites() const {
        return _jointSprites;
    }

protected:
    LineObject() = default;

private:
    /// One sprite list in the order of the sprites' x, and the part of that order the last
    /// culling showed. The shown sprites of a list always form one run of that order (see
    /// `updateLineSprite`), so a culling pass finds the new run by bisection and touches only
    /// the sprites that enter or leave it, not every sprite of a long line each frame.
    struct CullOrder {
        std::vector<engine::Sprite*> sprites;  // the list's sprites, by x in the line
        std::vector<float> x;                  // their x, in the same order
        size_t shownBegin = 0;
        size_t shownEnd = 0;
        bool built = false;  // false: rebuild, and set every sprite, at the next culling
    };
    void cull(const std::vector<engine::RefPtr<engine::Sprite>>& list, CullOrder& order, float left,
              float right);

    engine::Color3B tint() const { return _isBufferLine ? kBufferLineColor : kLineColor; }
    void addDrawNode(int zOrderAndTag);
    void removeSprites(std::vector<engine::RefPtr<engine::Sprite>>& sprites);
    bool addJoint(const engine::Vec2& vertex, const engine::Color3B& color, float scale,
                  int zOrder);

    float _lineWidth = 5.0f;
    float _sizeWidth = 0.0f;
    int _lineCourse = 0;
    int _lineIndex = 0;
    bool _isLineCourse = false;
    bool _isBufferLine = false;
    bool _isCheckVertex = false;
    bool _isResetPosition = false;
    bool _noRoundPoint = false;
    bool _isStartLine = false;

    std::vector<engine::Vec2> _points;
    std::vector<engine::Vec2> _parentPoints;
    // The transform `_parentPoints` were last mapped with, while they are valid.
    engine::AffineTransform _parentPointsTransform;
    bool _parentPointsValid = false;
    // Held as well as parented: a parent that drops its children never leaves these lists
    // pointing at freed sprites.
    std::vector<engine::RefPtr<engine::Sprite>> _segmentSprites;
    std::vector<engine::RefPtr<engine::Sprite>> _outlineSprites;
    std::vector<engine::RefPtr<engine::Sprite>> _jointSprites;
    // The start line's second outline bars; in no list the culling walks.
    std::vector<engine::RefPtr<engine::Sprite>> _startLineBars;
    CullOrder _segmentOrder;
    CullOrder _outlineOrder;
    CullOrder _jointOrder;
    engine::Rect _boundingRect;
};
