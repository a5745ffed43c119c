#pragma once
// A node that fills a polygon outline with a repeating texture: the outline is cut into
// triangles once, and every frame the triangles are drawn by one custom command with the
// engine's position + texture-coordinate program and a uniform colour.
//
// Texture coordinates follow the node's coordinates: one texture pixel covers 1/s units
// (s = the content scale factor), and the pattern repeats where the coordinates leave 0..1
// (power-of-two textures only; others clamp). With determined bounds the vertices are
// moved so their bounding box starts at (0, 0), but the pattern stays anchored to the
// untranslated coordinates, so neighbouring polygons line up.

#include <vector>

#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

class FilledPolygon : public engine::Node {
public:
    /// A polygon filled with `texture` (retained). Null when `init` fails.
    static FilledPolygon* create(engine::Texture2D* texture,
                                 const std::vector<engine::Vec2>& points, bool determineBounds);
    ~FilledPolygon() override;

    /// The lower-left corner of the triangles when bounds are determined, else (0, 0).
    virtual engine::Vec2 getBoundsOrigin() const { return _boundsOrigin; }
    virtual bool isDetermineBounds() const { return _determineBounds; }
    /// Triangulates `points` anew and replaces both vertex arrays. An outline that is not
    /// simple keeps the triangles found before clipping stalled; fewer than 3 points, or a
    /// point that is not finite, leave no triangles (nothing is drawn).
    virtual void setTexturePolygon(const std::vector<engine::Vec2>& points, bool determineBounds);
    /// Retains `texture`, makes power-of-two textures repeat, picks the blend function from
    /// its alpha and recomputes the texture coordinates. Null is refused with a log line.
    virtual void setTexture(engine::Texture2D* texture);
    virtual engine::Texture2D* getTexture() const { return _texture.get(); }
    virtual void setBlendFunc(const engine::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const engine::BlendFunc& getBlendFunc() const { return _blendFunc; }
    using engine::Node::init;
    virtual bool init(engine::Texture2D* texture, const std::vector<engine::Vec2>& points,
                      bool determineBounds);
    /// One (u, v) per vertex from the texture's pixel size; all (0, 0) without a texture.
    virtual void calculateTextureCoordinates();

    /// Queues the triangles when there are any and a texture is set.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;
    /// Sets "u_color" from the displayed colour and opacity.
    void updateColor() override;

    /// Number of triangle vertices: 3 per triangle.
    int getVertexCount() const { return _vertexCount; }
    /// Triangle vertices in node coordinates, three per triangle.
    const std::vector<engine::Vec2>& getVertices() const { return _vertices; }
    const std::vector<engine::Vec2>& getTextureCoordinates() const { return _textureCoordinates; }
    /// The program, "u_color" and the two attribute arrays the draw uses.
    const engine::ProgramState* getProgramState() const { return _programState.get(); }

protected:
    FilledPolygon();

private:
    void onDraw(engine::Renderer& renderer, const engine::AffineTransform& transform);
    /// Points the program's attributes at the two vertex arrays (after they were replaced).
    void bindVertexArrays();

    engine::RefPtr<engine::Texture2D> _texture;
    engine::BlendFunc _blendFunc = engine::BlendFunc::alphaPremultiplied();
    engine::CustomCommand _renderCommand;
    int _vertexCount = 0;
    std::vector<engine::Vec2> _vertices;
    std::vector<engine::Vec2> _textureCoordinates;
    engine::Vec2 _boundsOrigin;
    bool _determineBounds = false;
    engine::RefPtr<engine::ProgramState> _programState;
};
