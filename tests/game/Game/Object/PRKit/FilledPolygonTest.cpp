/*
 * Tests a polygon node that cuts an outline into triangles and fills them with a repeating
 * texture. Creating it, or giving it a new outline, produces vertices and texture coordinates, and
 * the shader state points straight into those arrays; setting a texture recomputes the coordinates
 * and picks the blend function and wrap mode. The tests follow that path from the arrays through
 * the reference counts, colour uniform and attribute pointers to the draw that reaches the
 * renderer. Textures are small buffers made in memory, except in the last test, which loads the
 * game's own pattern picture.
 */
#include "Game/Object/PRKit/PRFilledPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Object/PRKit/Triangulate.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "tests/game/Game/Object/PRKit/TriangulationCheck.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::BlendFunc;
using engine::RefPtr;
namespace TexParam = engine::TexParam;
using engine::TexParams;
using engine::Texture2D;
using engine::Vec2;

// Fills all four channels with 200, so the texture is partly transparent. The premultiply flag is
// what the blend test varies; the other tests depend on the size alone.
RefPtr<Texture2D> makeTexture(int width, int height, bool premultiply = true) {
    const std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 200);
    return RefPtr<Texture2D>(Texture2D::createWithRgba(rgba.data(), width, height, premultiply));
}

// Four corners, counterclockwise from the lower left when x0 < x1 and y0 < y1. They give two
// triangles, hence the six vertices expected in many of the tests.
std::vector<Vec2> rectangle(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/// Runs the custom commands it is given and keeps every array draw they make.
class RecordingRenderer : public engine::Renderer {
public:
    RecordingRenderer() : Renderer(/*keepsGeometry=*/false) {}
    void drawArrays(const engine::ArrayDraw& draw) override {
        // Stores a copy of the draw before passing it on, so it can be examined after the frame
        // has ended, while the base class still handles the draw as usual.
        draws.push_back(draw);
        Renderer::drawArrays(draw);
    }
    std::vector<engine::ArrayDraw> draws;
};

// GoogleTest makes a new fixture object, and with it a new harness, for each test. No scene is
// started here, so the tests that draw through the scene run one themselves.
class FilledPolygonTest : public ::testing::Test {
protected:
    qvtest::ScenarioHarness _harness;
};

TEST_F(FilledPolygonTest, TrianglesAndTextureCoordinatesFollowTheContentScale) {
    const RefPtr<Texture2D> texture = makeTexture(64, 64);
    const std::vector<Vec2> outline = rectangle(0, 0, 200, 100);
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("content scale " + std::to_string(scale));
        // Set before the polygon is created, because the texture coordinates are computed with the
        // scale in force at that time.
        _harness.director().setContentScaleFactor(scale);
        RefPtr<FilledPolygon> polygon(FilledPolygon::create(texture.get(), outline, false));
        ASSERT_TRUE(polygon);

        std::vector<Vec2> expected;
        // The list must match the triangulator's output point for point. The tiling check below is
        // separate: it would also catch triangles that are wrong in both places.
        Triangulate::Process(outline, expected);
        ASSERT_EQ(polygon->getVertexCount(), 6);
        EXPECT_EQ(polygon->getVertices(), expected);
        EXPECT_TRUE(prkittest::tilesOutline(outline, polygon->getVertices()));
        // Without determined bounds the node's own geometry is left alone.
        EXPECT_EQ(polygon->getContentSize(), engine::Size(0, 0));
        EXPECT_EQ(polygon->getBoundsOrigin(), Vec2(0, 0));
        EXPECT_FALSE(polygon->isDetermineBounds());

        const std::vector<Vec2>& uv = polygon->getTextureCoordinates();
        ASSERT_EQ(uv.size(), 6u);
        float widest = 0.0f;
        for (size_t i = 0; i < uv.size(); ++i) {
            const Vec2 p = polygon->getVertices()[i];
            EXPECT_FLOAT_EQ(uv[i].x, p.x / 64.0f * scale);
            // The picture's y axis runs the other way, hence 1 minus. The corner (200, 100) at
            // scale 2 gives u = 200 / 64 * 2 = 6.25 and v = 1 - 3.125 = -2.125; values outside
            // 0..1 are what makes the pattern repeat.
            EXPECT_FLOAT_EQ(uv[i].y, 1.0f - p.y / 64.0f * scale);
            widest = std::max(widest, uv[i].x);
        }
        // 200 units over a 64-pixel pattern: a little over three repeats at scale 1.
        EXPECT_FLOAT_EQ(widest, 3.125f * scale);
    }
}

TEST_F(FilledPolygonTest, OnlyPowerOfTwoTexturesAreSetToRepeat) {
    const TexParams nearestClamped{TexParam::kNearest, TexParam::kNearest, TexParam::kClampToEdge,
                                   TexParam::kClampToEdge};
    const TexParams linearRepeat{TexParam::kLinear, TexParam::kLinear, TexParam::kRepeat,
                                 TexParam::kRepeat};
    // Both sides have to be powers of two, but they need not be equal: 128 x 32 repeats, while one
    // side of 100 is enough to leave the parameters alone.
    const struct {
        int width, height;
        TexParams expected;
    } cases[] = {{64, 64, linearRepeat},
                 {128, 32, linearRepeat},
                 {100, 64, nearestClamped},
                 {64, 100, nearestClamped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const RefPtr<Texture2D> texture = makeTexture(c.width, c.height);
        // Starts from parameters that differ from the repeating ones in each field, so it is
        // visible whether creating the polygon changed them. They belong to the texture, not to
        // the polygon.
        texture->setTexParameters(nearestClamped);
        RefPtr<FilledPolygon> polygon(
            FilledPolygon::create(texture.get(), rectangle(0, 0, 10, 10), false));
        ASSERT_TRUE(polygon);
        EXPECT_EQ(texture->getTexParameters(), c.expected);
    }
}

TEST_F(FilledPolygonTest, DeterminedBoundsMoveVerticesButNotThePattern) {
    const RefPtr<Texture2D> texture = makeTexture(64, 32);
    const std::vector<Vec2> outline = rectangle(10, 20, 50, 40);
    RefPtr<FilledPolygon> plain(FilledPolygon::create(texture.get(), outline, false));
    RefPtr<FilledPolygon> bounded(FilledPolygon::create(texture.get(), outline, true));
    ASSERT_TRUE(plain && bounded);

    EXPECT_TRUE(bounded->isDetermineBounds());
    // The lowest corner is taken off each vertex and kept as the origin. The corner (10, 20)
    // becomes (0, 0) but keeps u = 10 / 64 and v = 1 - 20 / 32 = 0.375, so the pattern does not
    // slide.
    EXPECT_EQ(bounded->getBoundsOrigin(), Vec2(10, 20));
    EXPECT_EQ(bounded->getContentSize(), engine::Size(40, 20));
    ASSERT_EQ(bounded->getVertexCount(), plain->getVertexCount());
    // Starts far above the vertices used here, so the first one replaces it.
    Vec2 lowest{1e9f, 1e9f};
    for (int i = 0; i < bounded->getVertexCount(); ++i) {
        const Vec2 moved = bounded->getVertices()[static_cast<size_t>(i)];
        EXPECT_EQ(moved + Vec2(10, 20), plain->getVertices()[static_cast<size_t>(i)]);
        lowest = {std::min(lowest.x, moved.x), std::min(lowest.y, moved.y)};
        EXPECT_FLOAT_EQ(bounded->getTextureCoordinates()[static_cast<size_t>(i)].x,
                        plain->getTextureCoordinates()[static_cast<size_t>(i)].x);
        EXPECT_FLOAT_EQ(bounded->getTextureCoordinates()[static_cast<size_t>(i)].y,
                        plain->getTextureCoordinates()[static_cast<size_t>(i)].y);
    }
    EXPECT_EQ(lowest, Vec2(0, 0));

    // The box's far corner is searched from (0, 0), so a shape below and left of the origin
    // is measured up to the origin.
    RefPtr<FilledPolygon> negative(
        FilledPolygon::create(texture.get(), rectangle(-50, -40, -10, -20), true));
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->getBoundsOrigin(), Vec2(-50, -40));
    // From -50 up to 0 and from -40 up to 0, which gives 50 x 40, although the rectangle itself
    // measures 40 x 20.
    EXPECT_EQ(negative->getContentSize(), engine::Size(50, 40));

    // No triangles: no box, and the search's start values never become a size.
    RefPtr<FilledPolygon> empty(FilledPolygon::create(texture.get(), {{0, 0}, {5, 5}}, true));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getVertexCount(), 0);
    EXPECT_EQ(empty->getBoundsOrigin(), Vec2(0, 0));
    EXPECT_EQ(empty->getContentSize(), engine::Size(0, 0));
}

TEST_F(FilledPolygonTest, BlendFunctionFollowsTheTexturesAlpha) {
    const RefPtr<Texture2D> premultiplied = makeTexture(16, 16, true);
    const RefPtr<Texture2D> straight = makeTexture(16, 16, false);
    RefPtr<FilledPolygon> polygon(
        FilledPolygon::create(premultiplied.get(), rectangle(0, 0, 10, 10), false));
    ASSERT_TRUE(polygon);
    // Premultiplied colour already contains its alpha, so the source factor is one. Straight
    // colour still has to be multiplied, which is why the second texture switches the factor to
    // source alpha.
    EXPECT_EQ(polygon->getBlendFunc(), (BlendFunc{BlendFunc::kOne, BlendFunc::kOneMinusSrcAlpha}));
    polygon->setTexture(straight.get());
    EXPECT_EQ(polygon->getBlendFunc(),
              (BlendFunc{BlendFunc::kSrcAlpha, BlendFunc::kOneMinusSrcAlpha}));
    // A blend function set by hand replaces the one derived from the texture. Setting a different
    // texture afterwards derives it again.
    polygon->setBlendFunc(BlendFunc::additive());
    EXPECT_EQ(polygon->getBlendFunc(), BlendFunc::additive());
}

TEST_F(FilledPolygonTest, SettingTexturesKeepsReferencesAndCoordinatesRight) {
    const RefPtr<Texture2D> first = makeTexture(64, 64);
    const RefPtr<Texture2D> second = makeTexture(128, 32);
    // Measured instead of assumed to be 1, because the release pool may still hold a reference to
    // a texture just created.
    const unsigned baseCount = first->getReferenceCount();
    RefPtr<FilledPolygon> polygon(
        FilledPolygon::create(first.get(), rectangle(0, 0, 100, 50), false));
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->getTexture(), first.get());
    EXPECT_EQ(first->getReferenceCount(), baseCount + 1);

    // The same texture again changes nothing, not even a blend function set since.
    polygon->setBlendFunc(BlendFunc::additive());
    // Clears the repeat setting as a marker: if setting the same texture ran the whole setup
    // again, repeat would come back and the check below would fail.
    first->setTexParameters({});
    polygon->setTexture(first.get());
    EXPECT_EQ(polygon->getBlendFunc(), BlendFunc::additive());
    EXPECT_EQ(first->getTexParameters(), TexParams{});
    EXPECT_EQ(first->getReferenceCount(), baseCount + 1);

    // Another texture: the old one is let go and the pattern follows the new pixel size.
    polygon->setTexture(second.get());
    EXPECT_EQ(first->getReferenceCount(), baseCount);
    EXPECT_EQ(second->getReferenceCount(), baseCount + 1);
    for (size_t i = 0; i < polygon->getTextureCoordinates().size(); ++i) {
        const Vec2 p = polygon->getVertices()[i];
        // Width and height now divide by different numbers. The corner (100, 50) gives u = 100 /
        // 128 = 0.78125 and v = 1 - 50 / 32 = -0.5625.
        EXPECT_FLOAT_EQ(polygon->getTextureCoordinates()[i].x, p.x / 128.0f);
        EXPECT_FLOAT_EQ(polygon->getTextureCoordinates()[i].y, 1.0f - p.y / 32.0f);
    }

    // Null is refused with the assertion line and leaves everything as it was.
    const std::vector<Vec2> coordinates = polygon->getTextureCoordinates();
    {
        // Lives in its own block so that it counts the messages of this one call.
        qvtest::LogCapture log;
        polygon->setTexture(nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        // Matches literal text, so a change to the assertion's wording has to be made here too.
        EXPECT_TRUE(log.contains("Classes/Game/Object/PRKit/PRFilledPolygon.cpp:145"));
        EXPECT_TRUE(log.contains("setTexture"));
    }
    EXPECT_EQ(polygon->getTexture(), second.get());
    EXPECT_EQ(polygon->getTextureCoordinates(), coordinates);

    // Once the node is gone (and the release pool drained) only this test holds the texture.
    polygon = nullptr;
    _harness.advanceFrames(1);
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

TEST_F(FilledPolygonTest, PolygonWithoutTextureIsKeptButNotDrawnUntilItGetsOne) {
    engine::Scene* scene = engine::Scene::create();
    _harness.runScene(scene);
    FilledPolygon* polygon = nullptr;
    {
        qvtest::LogCapture log;
        polygon = FilledPolygon::create(nullptr, rectangle(0, 0, 64, 64), false);
        // The missing texture is reported once, yet a usable node comes back with its triangles in
        // place.
        EXPECT_EQ(log.problemCount(), 1u);
    }
    ASSERT_NE(polygon, nullptr);
    scene->addChild(polygon);
    EXPECT_EQ(polygon->getVertexCount(), 6);
    // Without a texture there is no pixel size to divide by, so the coordinates stay at zero until
    // one is set.
    for (const Vec2& uv : polygon->getTextureCoordinates()) EXPECT_EQ(uv, Vec2(0, 0));
    _harness.advanceFrames(1);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().customCommands, 0u);

    const RefPtr<Texture2D> texture = makeTexture(32, 32);
    polygon->setTexture(texture.get());
    for (size_t i = 0; i < polygon->getTextureCoordinates().size(); ++i) {
        const Vec2 p = polygon->getVertices()[i];
        // Setting the texture fills in the coordinates without the outline being given again. The
        // corner (64, 64) on a 32-pixel picture gives (2, -1).
        EXPECT_EQ(polygon->getTextureCoordinates()[i], Vec2(p.x / 32.0f, 1.0f - p.y / 32.0f));
    }
    _harness.advanceFrames(1);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().drawCalls, 1u);
}

TEST_F(FilledPolygonTest, ColourUniformFollowsDisplayedColourAndOpacity) {
    const RefPtr<Texture2D> texture = makeTexture(16, 16);
    engine::Node* parent = engine::Node::create();
    // The parent is never added to a scene, so this reference keeps it, and the polygon under it,
    // alive during the test.
    RefPtr<engine::Node> keepParent(parent);
    FilledPolygon* polygon = FilledPolygon::create(texture.get(), rectangle(0, 0, 10, 10), false);
    ASSERT_NE(polygon, nullptr);
    parent->addChild(polygon);

    auto expectColour = [&](std::array<float, 4> expected) {
        const auto* uniform = polygon->getProgramState()->findUniform("u_color");
        // In a lambda an ASSERT leaves the lambda alone; the test goes on after a failure.
        ASSERT_NE(uniform, nullptr);
        ASSERT_EQ(uniform->components, 4);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uniform->values[i], expected[i]) << i;
    };
    expectColour({1, 1, 1, 1});

    polygon->setColor({255, 51, 0});
    polygon->setOpacity(102);
    // Each byte is divided by 255: 51 gives 0.2 and the opacity of 102 gives 0.4. The colour is
    // not multiplied by the opacity.
    expectColour({1, 0.2f, 0, 0.4f});

    // A parent that passes its opacity on reaches the uniform too.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(0);
    // The displayed opacity combines the parent's 0 with the polygon's 102 and becomes 0, while
    // the colour parts keep their values.
    expectColour({1, 0.2f, 0, 0});
}

TEST_F(FilledPolygonTest, ShaderArraysPointAtTheCurrentVertices) {
    const RefPtr<Texture2D> texture = makeTexture(16, 16);
    RefPtr<FilledPolygon> polygon(
        FilledPolygon::create(texture.get(), rectangle(0, 0, 10, 10), false));
    ASSERT_TRUE(polygon);
    const engine::ProgramState* state = polygon->getProgramState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getProgram(),
              engine::ShaderProgram::getBuiltin(engine::BuiltinProgram::PositionTextureUColor));

    auto expectArrays = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const auto* position = state->findAttribute("a_position");
        const auto* texCoord = state->findAttribute("a_texCoord");
        ASSERT_NE(position, nullptr);
        ASSERT_NE(texCoord, nullptr);
        EXPECT_EQ(position->components, 2);
        EXPECT_EQ(position->strideBytes, 0);
        // Compares addresses: the shader reads the polygon's own array and has no copy. When the
        // array is moved or resized, the pointer has to be set again.
        EXPECT_EQ(position->data, &polygon->getVertices().front().x);
        EXPECT_EQ(texCoord->components, 2);
        // A stride of 0 means the pairs follow each other without gaps, as they do in a vector of
        // Vec2.
        EXPECT_EQ(texCoord->strideBytes, 0);
        EXPECT_EQ(texCoord->data, &polygon->getTextureCoordinates().front().x);
    };
    expectArrays("after create");

    // A larger outline needs new arrays; the shader must follow them.
    std::vector<Vec2> comb;
    // A zigzag top edge from x = 0 to 390, with y switching between 20 and 30, closed by two
    // bottom corners. These 42 points run clockwise, the opposite way to rectangle(), and must
    // still be accepted.
    for (int i = 0; i < 40; ++i) {
        comb.push_back({static_cast<float>(i * 10), static_cast<float>(i % 2 ? 30 : 20)});
    }
    comb.push_back({390, 0});
    comb.push_back({0, 0});
    polygon->setTexturePolygon(comb, true);
    // An outline of n points gives n - 2 triangles: 40 triangles with 120 vertices here, against 6
    // before.
    EXPECT_EQ(polygon->getVertexCount(), 3 * (static_cast<int>(comb.size()) - 2));
    expectArrays("after a new outline");

    // Fewer than three points: nothing to point at, nothing drawn.
    polygon->setTexturePolygon({{0, 0}, {1, 1}}, false);
    EXPECT_EQ(polygon->getVertexCount(), 0);
    // The pointer must be cleared and not left on the former array. The helper above cannot be
    // used for this, because front() needs at least one element.
    EXPECT_EQ(state->findAttribute("a_position")->data, nullptr);
}

TEST_F(FilledPolygonTest, DrawsOneTriangleListWhileVisible) {
    const RefPtr<Texture2D> texture = makeTexture(64, 64);
    engine::Scene* scene = engine::Scene::create();
    _harness.runScene(scene);
    FilledPolygon* polygon = FilledPolygon::create(texture.get(), rectangle(0, 0, 100, 60), false);
    // Two points give no triangles. Both polygons are in the scene, but the single command counted
    // below belongs to the other one.
    FilledPolygon* tooFew = FilledPolygon::create(texture.get(), {{0, 0}, {9, 9}}, false);
    ASSERT_TRUE(polygon && tooFew);
    scene->addChild(polygon);
    scene->addChild(tooFew);

    _harness.advanceFrames(1);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().customCommands, 1u);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().drawCalls, 1u);

    polygon->setVisible(false);
    _harness.advanceFrames(1);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().customCommands, 0u);
    EXPECT_EQ(_harness.renderer().getLastFrameStats().drawCalls, 0u);

    // What the draw hands the backend.
    RecordingRenderer recorder;
    recorder.beginFrame({});
    const auto nodeToWorld = engine::AffineTransform::translation(30, 40);
    polygon->setGlobalZOrder(3);
    // Called directly and not through the scene. The polygon is still hidden at this point, so
    // hiding works by the scene not calling draw, and draw itself does not look at it.
    polygon->draw(recorder, nodeToWorld);
    recorder.endFrame();
    ASSERT_EQ(recorder.draws.size(), 1u);
    const engine::ArrayDraw& draw = recorder.draws[0];
    EXPECT_EQ(draw.programState, polygon->getProgramState());
    EXPECT_EQ(draw.texture, texture.get());
    EXPECT_EQ(draw.blend, polygon->getBlendFunc());
    // The vertices stay in the node's own space; its place in the world travels with the draw as
    // this transform.
    EXPECT_EQ(draw.modelToWorld, nodeToWorld);
    EXPECT_EQ(draw.primitive, engine::PrimitiveType::Triangles);
    EXPECT_EQ(draw.firstVertex, 0);
    EXPECT_EQ(draw.vertexCount, 6);
}

TEST_F(FilledPolygonTest, GamePatternImageRepeats) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot("Resources");
    files->setSearchPaths({"images", "data"});
    Texture2D* pattern = engine::TextureCache::getInstance()->addImage("pattern_bg.png");
    ASSERT_NE(pattern, nullptr);
    RefPtr<FilledPolygon> polygon(
        FilledPolygon::create(pattern, {{0, 0}, {300, 0}, {300, 80}, {150, 40}, {0, 80}}, false));
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->getVertexCount(), 9);
    // Repeating depends on the picture's size, so replacing the game's pattern with one whose
    // sides are not powers of two would fail here.
    EXPECT_TRUE(pattern->isPowerOfTwo());
    EXPECT_EQ(pattern->getTexParameters().wrapS, TexParam::kRepeat);
    EXPECT_EQ(pattern->getTexParameters().wrapT, TexParam::kRepeat);
    // The polygon gives up its reference before the cache that loaded the pattern is destroyed.
    // This fixture has no destructor that clears the cache, so the test does it itself.
    polygon = nullptr;
    engine::TextureCache::destroyInstance();
}

}  // namespace
