/*
 * Turns an outline into triangles held in two parallel arrays, positions and texture coordinates,
 * and passes them to the renderer through one reusable command. Setup creates the program state
 * first, because colour and array bindings are skipped without it, then takes the texture, then
 * the outline. A new outline rebuilds and rebinds both arrays, while a new texture rewrites only
 * the coordinates. Drawing has two stages: draw queues the command, and its callback later fills
 * the request from the members as they stand then.
 */
#include "Game/Object/PRKit/PRFilledPolygon.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <type_traits>

#include "Game/Object/PRKit/Triangulate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/ShaderProgram.h"

namespace {
constexpr const char* kTag = "prkit";
}  // namespace

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Renderer;
using engine::Texture2D;
using engine::Vec2;

// The vertex arrays go to the shader as tightly packed float pairs.
static_assert(sizeof(Vec2) == 2 * sizeof(float) && std::is_standard_layout_v<Vec2>);

namespace {

// Where the refusal of a null texture and a failed draw are reported: fixed places, so log
// readers can match lines from every build.
constexpr const char* kSourceFile = "Classes/Game/Object/PRKit/PRFilledPolygon.cpp";
constexpr int kSetTextureLine = 145;
constexpr int kDrawLine = 199;

// An empty vector has no front element whose address could be taken, so it yields null. Walking on
// from this pointer as plain floats relies on the size check above.
const float* firstFloat(const std::vector<Vec2>& points) {
    return points.empty() ? nullptr : &points.front().x;
}

}  // namespace

FilledPolygon* FilledPolygon::create(Texture2D* texture, const std::vector<Vec2>& points,
                                     bool determineBounds) {
    auto* polygon = new (std::nothrow) FilledPolygon();
    return engine::createdOrNull(polygon,
                                 polygon && polygon->init(texture, points, determineBounds));
}

FilledPolygon::FilledPolygon() {
    _renderCommand.func = [this](Renderer& renderer, const AffineTransform& transform) {
        onDraw(renderer, transform);
    };
}

FilledPolygon::~FilledPolygon() = default;

bool FilledPolygon::init(Texture2D* texture, const std::vector<Vec2>& points,
                         bool determineBounds) {
    _programState = engine::ProgramState::create(
        engine::ShaderProgram::getBuiltin(engine::BuiltinProgram::PositionTextureUColor));
    if (!_programState) {
        QV_LOGE(kTag, "FilledPolygon: no program state for the textured polygon program");
        return false;
    }
    // On a fresh object the coordinate array is still empty, so this call leaves the coordinates
    // to setTexturePolygon, which computes them once. A null texture does not make init fail; draw
    // just queues nothing until one is set.
    setTexture(texture);
    setTexturePolygon(points, determineBounds);
    updateColor();
    return true;
}

void FilledPolygon::setTexturePolygon(const std::vector<Vec2>& points, bool determineBounds) {
    _vertices.clear();
    _textureCoordinates.clear();
    _determineBounds = determineBounds;

    std::vector<Vec2> triangles;
    // A stalled outline still shows the triangles found before it stalled.
    static_cast<void>(Triangulate::Process(points, triangles));

    _vertexCount = static_cast<int>(triangles.size());
    _vertices.resize(triangles.size());
    _textureCoordinates.resize(triangles.size());

    if (determineBounds) {
        Vec2 minimum{FLT_MAX, FLT_MAX};
        // Starting at (0, 0) measures the size of a polygon at negative coordinates up to 0.
        Vec2 maximum{0.0f, 0.0f};
        for (const Vec2& point : triangles) {
            minimum = {std::fmin(minimum.x, point.x), std::fmin(minimum.y, point.y)};
            maximum = {std::fmax(maximum.x, point.x), std::fmax(maximum.y, point.y)};
        }
        // Without triangles there is no box; the search's start values must not become a
        // content size.
        if (triangles.empty()) minimum = maximum;
        // For triangles spanning (10, 20) to (110, 70) the origin becomes (10, 20), the content
        // size 100 by 50, and the vertex (110, 70) is stored as (100, 50).
        _boundsOrigin = minimum;
        setContentSize({maximum.x - minimum.x, maximum.y - minimum.y});
        for (size_t i = 0; i < triangles.size(); ++i) _vertices[i] = triangles[i] - _boundsOrigin;
    } else {
        _vertices = triangles;
    }

    // The vertices and the bounds origin must be final here. Binding comes last because resizing
    // may have moved the storage that the bound pointers refer to.
    calculateTextureCoordinates();
    bindVertexArrays();
}

void FilledPolygon::bindVertexArrays() {
    if (!_programState) return;
    _programState->setVertexAttribArray("a_position", 2, firstFloat(_vertices));
    _programState->setVertexAttribArray("a_texCoord", 2, firstFloat(_textureCoordinates));
}

void FilledPolygon::setTexture(Texture2D* texture) {
    // Null is refused before the sameness test, so a polygon created without a texture
    // says so too.
    if (!texture) {
        engine::logMessage(engine::LogLevel::Error, "assert", "%s:%d: %s (%s)", kSourceFile,
                           kSetTextureLine, "setTexture", "texture != nullptr");
        return;
    }
    if (texture == _texture.get()) return;
    _texture = texture;

    if (texture->isPowerOfTwo()) {
        texture->setTexParameters({engine::TexParam::kLinear, engine::TexParam::kLinear,
                                   engine::TexParam::kRepeat, engine::TexParam::kRepeat});
    }
    // Premultiplied pixels already carry their alpha, so the source weight is one; otherwise
    // blending multiplies by alpha itself. This replaces a function set earlier through
    // setBlendFunc, so a custom one has to be set after the texture.
    _blendFunc = texture->hasPremultipliedAlpha()
                     ? BlendFunc{BlendFunc::kOne, BlendFunc::kOneMinusSrcAlpha}
                     : BlendFunc{BlendFunc::kSrcAlpha, BlendFunc::kOneMinusSrcAlpha};

    // The number of coordinates does not change, so the vector keeps its storage and the arrays
    // need no rebinding.
    if (!_textureCoordinates.empty()) calculateTextureCoordinates();
}

void FilledPolygon::calculateTextureCoordinates() {
    _textureCoordinates.resize(_vertices.size());
    if (!_texture) {
        for (Vec2& coordinate : _textureCoordinates) coordinate = {};
        return;
    }
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const auto width = static_cast<float>(_texture->getPixelsWide());
    const auto height = static_cast<float>(_texture->getPixelsHigh());
    // Adding the origin back undoes the shift made to the stored vertices.
    const Vec2 offset = _determineBounds ? _boundsOrigin : Vec2{};
    for (size_t i = 0; i < _vertices.size(); ++i) {
        const float x = _vertices[i].x + offset.x;
        const float y = _vertices[i].y + offset.y;
        // With a 256 by 128 texture and a scale of 2, the point (64, 16) gives u = 64 / 256 * 2 =
        // 0.5 and v = 1 - 16 / 128 * 2 = 0.75. Subtracting from one makes v fall as y rises.
        _textureCoordinates[i] = {x / width * scale, 1.0f - y / height * scale};
    }
}

void FilledPolygon::updateColor() {
    if (!_programState) return;
    const engine::Color3B color = getDisplayedColor();
    _programState->setUniformVec4("u_color", color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                                  getDisplayedOpacity() / 255.0f);
}

void FilledPolygon::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_vertexCount <= 1 || !_texture) return;
    _renderCommand.init(getGlobalZOrder(), nodeToWorld);
    renderer.addCustomCommand(&_renderCommand);
}

void FilledPolygon::onDraw(Renderer& renderer, const AffineTransform& transform) {
    engine::ArrayDraw arrays;
    arrays.programState = _programState.get();
    arrays.texture = _texture.get();
    arrays.blend = _blendFunc;
    arrays.modelToWorld = transform;
    arrays.primitive = engine::PrimitiveType::Triangles;
    arrays.firstVertex = 0;
    arrays.vertexCount = _vertexCount;
    renderer.drawArrays(arrays);
    renderer.checkGraphicsError("FilledPolygon::onDraw", kDrawLine);
}
