/*
 * Queues quads, triangle lists and custom commands on a renderer and checks what endFrame makes of
 * them. NullRenderer yields the counts in RenderStats, while GeometryRenderer also copies out the
 * vertices, indices and texture slots of its batches. Where both run the same steps, their counts
 * must agree, so the batching rules cannot depend on whether geometry is kept. Statistics and
 * copies are read after endFrame, because custom callbacks run inside it. The last tests cover the
 * values and shader programs that array draws refer to.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using rendertest::unitQuad;

namespace {

// Each call makes a separate texture object, and that identity is what separates one batch key
// from another here. The pixels are plain opaque white because these tests compare geometry and
// counts, not rendered images.
RefPtr<Texture2D> makeTexture(int width = 2, int height = 2) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    return RefPtr<Texture2D>(Texture2D::createWithRgba(pixels.data(), width, height));
}

FrameInfo frame() {
    return {Rect(0, 0, 568, 320), 1136, 640, Color4F{0, 0, 0, 1}};
}

}  // namespace

// The batching rule, as a table: each step queues quads of one key; the counts are what the
// GL backend issues. The null backend and a geometry-keeping backend must agree.
TEST(RendererBatching, DrawCallsFollowTextureBlendAndProgramChanges) {
    RefPtr<Texture2D> a = makeTexture(), b = makeTexture();
    std::vector<RefPtr<Texture2D>> many;
    // The `<=` makes one texture more than a batch can hold: with a limit of eight, indices 0 to 8
    // give nine, and the last one forces the split.
    for (uint32_t i = 0; i <= Renderer::kMaxBatchTextures; ++i) many.push_back(makeTexture());
    // Passing a program explicitly takes the quads out of the shared multi-texture batch, so a
    // texture change then costs a draw call; a null program in a step leaves the choice to the
    // renderer.
    const ShaderProgram* custom = ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor);
    const BlendFunc premultiplied = BlendFunc::alphaPremultiplied();
    const BlendFunc additive = BlendFunc::additive();

    struct Step {
        const Texture2D* texture;
        BlendFunc blend;
        const ShaderProgram* program;
        int quads;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint32_t drawCalls;
    };
    // One quad of each of the first `count` textures of `many`.
    auto eachOf = [&](size_t count) {
        std::vector<Step> steps;
        for (size_t i = 0; i < count; ++i)
            steps.push_back({many[i].get(), premultiplied, nullptr, 1});
        return steps;
    };
    const std::vector<Case> cases = {
        {"empty frame", {}, 0},
        {"one texture", {{a.get(), premultiplied, nullptr, 500}}, 1},
        {"same key twice in a row",
         {{a.get(), premultiplied, nullptr, 3}, {a.get(), premultiplied, nullptr, 4}},
         1},
        // The built-in textured program takes several textures into one batch.
        {"texture switch",
         {{a.get(), premultiplied, nullptr, 1}, {b.get(), premultiplied, nullptr, 1}},
         1},
        {"back to the first texture",
         {{a.get(), premultiplied, nullptr, 1},
          {b.get(), premultiplied, nullptr, 1},
          {a.get(), premultiplied, nullptr, 1}},
         1},
        {"as many textures as units", eachOf(Renderer::kMaxBatchTextures), 1},
        {"one texture more than units", eachOf(Renderer::kMaxBatchTextures + 1), 2},
        {"texture switch with a program of its own",
         {{a.get(), premultiplied, custom, 1}, {b.get(), premultiplied, custom, 1}},
         2},
        {"texture switch with another blend",
         {{a.get(), premultiplied, nullptr, 1}, {b.get(), additive, nullptr, 1}},
         2},
        {"blend switch",
         {{a.get(), premultiplied, nullptr, 2}, {a.get(), additive, nullptr, 2}},
         2},
        {"program switch",
         {{a.get(), premultiplied, nullptr, 2}, {a.get(), premultiplied, custom, 2}},
         2},
        {"untextured after textured",
         {{a.get(), premultiplied, nullptr, 2}, {nullptr, premultiplied, nullptr, 2}},
         2},
        // 16,384 quads fill 65,536 vertices exactly; one more opens a second batch.
        {"batch full", {{a.get(), premultiplied, nullptr, 16384}}, 1},
        {"batch overflow", {{a.get(), premultiplied, nullptr, 16385}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullRenderer counting;
        rendertest::GeometryRenderer keeping;
        uint32_t quads = 0;
        // Both backends are driven through the base class with identical steps. `quads` restarts
        // at 0 for each of them, since the statistics it is compared with cover a single frame of
        // a single renderer.
        for (Renderer* renderer :
             {static_cast<Renderer*>(&counting), static_cast<Renderer*>(&keeping)}) {
            renderer->beginFrame(frame());
            quads = 0;
            for (const Step& step : c.steps) {
                for (int i = 0; i < step.quads; ++i)
                    renderer->addQuad(step.texture, step.blend, unitQuad(float(i)), step.program);
                quads += static_cast<uint32_t>(step.quads);
            }
            renderer->endFrame();
            EXPECT_EQ(renderer->getLastFrameStats().drawCalls, c.drawCalls);
            EXPECT_EQ(renderer->getLastFrameStats().quads, quads);
        }
        // No custom commands are queued in this table, so the draw calls are exactly the batches
        // that were copied out.
        EXPECT_EQ(keeping.drawn.size(), c.drawCalls);
    }
}

TEST(RendererBatching, TenThousandQuadsOfOneSheetAreOneDrawCall) {
    RefPtr<Texture2D> sheet = makeTexture(64, 64);
    NullRenderer renderer;
    for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {  // counts reset every frame
        renderer.beginFrame(frame());
        for (int i = 0; i < 10000; ++i)
            renderer.addQuad(sheet.get(), BlendFunc::alphaPremultiplied(),
                             unitQuad(float(i % 500)));
        renderer.endFrame();
        EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 1u);
        EXPECT_EQ(renderer.getLastFrameStats().quads, 10000u);
    }
}

// A batch of several textures: vertices stay in queue order, each names its texture by slot
// (textures in order of first use), triangle lists included; the ninth texture starts a new
// batch that counts its slots from 0 again.
TEST(RendererBatching, InterleavedTexturesShareABatchInDrawOrder) {
    std::vector<RefPtr<Texture2D>> textures;
    for (uint32_t i = 0; i <= Renderer::kMaxBatchTextures; ++i) textures.push_back(makeTexture());
    const Texture2D* a = textures[0].get();
    const Texture2D* b = textures[1].get();
    const BlendFunc blend = BlendFunc::alphaPremultiplied();
    rendertest::GeometryRenderer renderer;
    renderer.beginFrame(frame());
    renderer.addQuad(a, blend, unitQuad(0));
    renderer.addQuad(a, blend, unitQuad(1));
    renderer.addQuad(b, blend, unitQuad(2));
    // Three vertices rather than four shift what follows: the next quad starts at vertex 15, which
    // is not a multiple of four, so an index computed from the quad count alone would be wrong.
    const Vertex triangle[3] = {{{9, 0}, {}, {}}, {{10, 0}, {}, {}}, {{9, 1}, {}, {}}};
    const uint16_t triangleIndices[3] = {0, 1, 2};
    renderer.addTriangles(b, blend, triangle, 3, triangleIndices, 3);
    renderer.addQuad(a, blend, unitQuad(3));
    // Textures 0 and 1 already hold their slots, so the loop starts at 2 and fills the remaining
    // ones, one quad per texture.
    for (uint32_t i = 2; i < Renderer::kMaxBatchTextures; ++i)
        renderer.addQuad(textures[i].get(), blend, unitQuad(float(2 + i)));
    // This texture finds no free slot and opens the second batch, where it takes slot 0. Texture
    // `a` had slot 0 in the first batch but gets slot 1 here, because slots are handed out afresh
    // in order of first use.
    renderer.addQuad(textures.back().get(), blend, unitQuad(20));
    renderer.addQuad(a, blend, unitQuad(21));
    renderer.endFrame();

    ASSERT_EQ(renderer.drawn.size(), 2u);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 2u);
    const auto& first = renderer.drawn[0];
    std::vector<const Texture2D*> expectedTextures;
    for (uint32_t i = 0; i < Renderer::kMaxBatchTextures; ++i)
        expectedTextures.push_back(textures[i].get());
    EXPECT_EQ(first.textures, expectedTextures);
    // One entry per vertex: two quads of `a` give eight zeros, the quad and the triangle of `b`
    // give 4 + 3 ones, and the return to `a` gives four more zeros, 19 in all before the other
    // textures follow.
    std::vector<uint8_t> expectedSlots = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    for (uint8_t slot = 2; slot < Renderer::kMaxBatchTextures; ++slot)
        expectedSlots.insert(expectedSlots.end(), 4, slot);
    EXPECT_EQ(first.slots, expectedSlots);
    ASSERT_EQ(first.vertices.size(), expectedSlots.size());
    // Vertex 8 opens the third quad, after two quads of four. Vertex 12 opens the triangle, and
    // vertex 15 the quad after it, which shows that sharing a batch did not regroup the vertices
    // by texture.
    EXPECT_EQ(first.vertices[8].position, Vec2(2, 0));
    EXPECT_EQ(first.vertices[12].position, Vec2(9, 0));
    EXPECT_EQ(first.vertices[15].position, Vec2(3, 0));
    // The triangle list turned the quads' implicit indices into stored ones, in order.
    EXPECT_FALSE(first.quadsOnly);
    // Indices 0 to 11 belong to the first two quads. The third quad has base 8 and fills 12 to 17;
    // the triangle has base 12 and turns its own 0, 1, 2 into 12, 13, 14.
    EXPECT_EQ(std::vector<uint16_t>(first.indices.begin() + 12, first.indices.begin() + 21),
              (std::vector<uint16_t>{8, 9, 10, 10, 9, 11, 12, 13, 14}));

    const auto& second = renderer.drawn[1];
    EXPECT_EQ(second.textures, (std::vector<const Texture2D*>{textures.back().get(), a}));
    EXPECT_EQ(second.slots, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(second.vertices[4].position, Vec2(21, 0));

    // The next frame starts from one texture per batch again.
    renderer.beginFrame(frame());
    // Using `b` alone shows that nothing carries over: it was the second texture last frame, yet
    // it is now the sole entry, and a batch of one texture has no slots copied out.
    renderer.addQuad(b, blend, unitQuad(0));
    renderer.endFrame();
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_EQ(renderer.drawn[0].textures, (std::vector<const Texture2D*>{b}));
    EXPECT_TRUE(renderer.drawn[0].slots.empty());
}

// Pieces of two textures that alternate join the batch without a search; every piece keeps
// its texture's slot whichever way it joined, also across a batch break.
TEST(RendererBatching, AlternatingTexturesKeepTheirSlots) {
    RefPtr<Texture2D> ta = makeTexture(), tb = makeTexture(), tc = makeTexture();
    const Texture2D* a = ta.get();
    const Texture2D* b = tb.get();
    const Texture2D* c = tc.get();
    const BlendFunc blend = BlendFunc::alphaPremultiplied();
    rendertest::GeometryRenderer renderer;
    renderer.beginFrame(frame());
    // The order mixes plain alternation (a, b, a, b) with a third texture that breaks the pair,
    // and it returns to `a` after two other textures were in use. The slots must come out as 0 1 0
    // 1 2 1 2 0 2.
    const Texture2D* order[] = {a, b, a, b, c, b, c, a, c};
    float x = 0;
    for (const Texture2D* texture : order) renderer.addQuad(texture, blend, unitQuad(x++));
    // The second batch begins with `b`, so the slots of the two textures swap: `b` becomes 0 and
    // `a` becomes 1. A slot remembered from the batch before would show up here.
    renderer.addQuad(b, BlendFunc::additive(), unitQuad(x++));  // a new batch
    renderer.addQuad(a, BlendFunc::additive(), unitQuad(x++));
    renderer.addQuad(b, BlendFunc::additive(), unitQuad(x++));
    renderer.endFrame();

    ASSERT_EQ(renderer.drawn.size(), 2u);
    EXPECT_EQ(renderer.drawn[0].textures, (std::vector<const Texture2D*>{a, b, c}));
    std::vector<uint8_t> expected;
    // A quad has four vertices and all of them carry the slot, hence four copies of each number.
    for (const uint8_t slot : {0, 1, 0, 1, 2, 1, 2, 0, 2}) expected.insert(expected.end(), 4, slot);
    EXPECT_EQ(renderer.drawn[0].slots, expected);
    EXPECT_EQ(renderer.drawn[1].textures, (std::vector<const Texture2D*>{b, a}));
    EXPECT_EQ(renderer.drawn[1].slots, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
}

// The data the GL backend uploads: vertices in order bl, br, tl, tr and two triangles per
// quad, indices relative to each batch's first vertex (also after an overflow split).
TEST(RendererBatching, KeptGeometryIndexesEachBatchFromItsFirstVertex) {
    RefPtr<Texture2D> texture = makeTexture();
    rendertest::GeometryRenderer renderer;
    renderer.beginFrame(frame());
    // The first 16384 quads use vertices 0 to 65535, the full range of a 16-bit index. Quad 16384
    // cannot be addressed in that batch any more and starts the next.
    for (int i = 0; i < 16385; ++i)
        renderer.addQuad(texture.get(), BlendFunc::alphaPremultiplied(), unitQuad(float(i)));
    // The odd colour on the first corner makes it possible to find this vertex again behind the
    // overflow quad, at position 4 of the second batch.
    const Vertex triangle[3] = {
        {{0, 0}, Color4B(1, 2, 3, 4), {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
    // The reversed order proves that the caller's indices are kept and merely moved by the base:
    // with four vertices ahead of the triangle, 2, 1, 0 become 6, 5, 4.
    const uint16_t triangleIndices[3] = {2, 1, 0};
    renderer.addTriangles(texture.get(), BlendFunc::alphaPremultiplied(), triangle, 3,
                          triangleIndices, 3);
    renderer.endFrame();

    ASSERT_EQ(renderer.drawn.size(), 2u);
    const auto& first = renderer.drawn[0];
    ASSERT_EQ(first.vertices.size(), 65536u);
    EXPECT_EQ(first.vertices[4].position, Vec2(1, 0));  // second quad's bottom-left
    EXPECT_EQ(std::vector<uint16_t>(first.indices.begin() + 6, first.indices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(first.indices.back(), 65535u);

    // The overflow quad starts the second batch at 0; the triangle list follows it.
    const auto& second = renderer.drawn[1];
    // Four vertices of the overflow quad plus three of the triangle.
    ASSERT_EQ(second.vertices.size(), 7u);
    EXPECT_EQ(second.vertices[0].position, Vec2(16384, 0));
    EXPECT_EQ(second.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 6, 5, 4}));
    EXPECT_EQ(second.vertices[4].color, Color4B(1, 2, 3, 4));
    // This counter covers triangle lists; the two triangles that make up a quad are not added, or
    // the 16385 quads would show here.
    EXPECT_EQ(renderer.getLastFrameStats().triangles, 1u);
}

// Quads alone upload no indices (the GL backend draws them from a shared pattern); a
// triangle list that joins writes them out, and quads after an odd-sized list still index
// their own four vertices.
TEST(RendererBatching, QuadBatchesStoreNoIndicesUntilTrianglesJoin) {
    RefPtr<Texture2D> texture = makeTexture();
    rendertest::GeometryRenderer renderer;
    renderer.beginFrame(frame());
    for (int i = 0; i < 1000; ++i)
        renderer.addQuad(texture.get(), BlendFunc::alphaPremultiplied(), unitQuad(float(i)));
    renderer.endFrame();
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_TRUE(renderer.drawn[0].quadsOnly);
    // The renderer stored nothing, yet the copied batch below has 6 x 1000 indices:
    // GeometryRenderer fills them in from the quad pattern when `quadsOnly` is set.
    EXPECT_EQ(renderer.storedIndexCount, 0u);
    EXPECT_EQ(renderer.drawn[0].indices.size(), 6000u);
    // The last quad is number 999, so its base is 999 x 4 = 3996 and the pattern 0, 1, 2, 2, 1, 3
    // is added to that.
    EXPECT_EQ(
        std::vector<uint16_t>(renderer.drawn[0].indices.end() - 6, renderer.drawn[0].indices.end()),
        (std::vector<uint16_t>{3996, 3997, 3998, 3998, 3997, 3999}));

    const Vertex triangle[3] = {{{0, 0}, {}, {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
    const uint16_t triangleIndices[3] = {0, 2, 1};
    renderer.beginFrame(frame());
    // Here the list comes first. The quad that joins it starts at vertex 3, so its indices run 3,
    // 4, 5, 5, 4, 6 and have to be stored, as the fixed pattern assumes bases that are multiples
    // of four.
    renderer.addTriangles(texture.get(), BlendFunc::alphaPremultiplied(), triangle, 3,
                          triangleIndices, 3);
    renderer.addQuad(texture.get(), BlendFunc::alphaPremultiplied(), unitQuad(5));
    renderer.addQuad(nullptr, BlendFunc::alphaPremultiplied(), unitQuad(6));  // new batch
    renderer.addQuad(nullptr, BlendFunc::alphaPremultiplied(), unitQuad(7));
    // In this batch the order is the other way round: two quads are already queued without indices
    // when the list arrives. Their twelve indices must be written before the three of the
    // triangle, or the draw order would change.
    renderer.addTriangles(nullptr, BlendFunc::alphaPremultiplied(), triangle, 3, triangleIndices,
                          3);
    renderer.endFrame();
    ASSERT_EQ(renderer.drawn.size(), 2u);
    EXPECT_FALSE(renderer.drawn[0].quadsOnly);
    EXPECT_EQ(renderer.drawn[0].indices, (std::vector<uint16_t>{0, 2, 1, 3, 4, 5, 5, 4, 6}));
    EXPECT_EQ(renderer.drawn[0].vertices[3].position, Vec2(5, 0));
    EXPECT_FALSE(renderer.drawn[1].quadsOnly);
    // The triangle follows eight quad vertices, so 0, 2, 1 become 8, 10, 9.
    EXPECT_EQ(renderer.drawn[1].indices,
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 10, 9}));
    // The first batch stores 3 + 6 indices and the second 6 + 6 + 3. The sum also shows that the
    // index storage was emptied between the two frames.
    EXPECT_EQ(renderer.storedIndexCount, 9u + 15u);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 2u);
}

// The GL backend leaves the colour out of batches that are opaque white throughout (the pixels
// are checked in OpaqueWhitePixelsTest).
TEST(RendererBatching, ABatchIsOpaqueWhiteOnlyWhileEveryVertexIs) {
    // Both colours miss opaque white by a single step in a single channel, alpha here and green
    // below, so a check that rounds or looks at part of the colour would fail.
    const Color4B faded(255, 255, 255, 254);
    const Color4B tinted(255, 254, 255, 255);
    struct Case {
        const char* name;
        Color4B second;          // colour of the second quad's top-right corner
        bool secondAsTriangles;  // the second quad joins as a triangle list
        bool expectWhite;
    };
    const Case cases[] = {
        {"white quads", Color4B::white(), false, true},
        {"white quad and triangles", Color4B::white(), true, true},
        {"one corner not quite opaque", faded, false, false},
        {"one corner tinted", tinted, false, false},
        {"tinted triangles", tinted, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::GeometryRenderer renderer;
        renderer.beginFrame({Rect(0, 0, 4, 1), 4, 1, {}});
        renderer.addQuad(nullptr, BlendFunc::alphaPremultiplied(), rendertest::unitQuad(0));
        QuadVertices second = rendertest::unitQuad(1);
        // The top-right corner is the last of the four vertices, so a test of just the first
        // vertex of a piece would miss the change.
        second.tr.color = c.second;
        if (c.secondAsTriangles) {
            // The same quad written as a list, with corners in the order bl, br, tl, tr and the
            // indices a quad would get, so that the route into the batch is what differs between
            // the cases.
            const Vertex vertices[] = {second.bl, second.br, second.tl, second.tr};
            const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
            renderer.addTriangles(nullptr, BlendFunc::alphaPremultiplied(), vertices, 4, indices,
                                  6);
        } else {
            renderer.addQuad(nullptr, BlendFunc::alphaPremultiplied(), second);
        }
        // A later white quad does not make a coloured batch white again.
        renderer.addQuad(nullptr, BlendFunc::alphaPremultiplied(), rendertest::unitQuad(2));
        renderer.endFrame();
        // Colour is not part of the batch key: whatever the second quad looks like, all the pieces
        // stay in one batch and one flag describes them together.
        ASSERT_EQ(renderer.drawn.size(), 1u);
        EXPECT_EQ(renderer.drawn[0].allWhite, c.expectWhite);
    }
}

TEST(RendererBatching, BadTriangleListsAreDroppedWholeWithOneLine) {
    const Vertex vertices[3] = {};
    // Three vertices allow indices 0 to 2, so the 3 is one past the end. The two valid indices
    // before it do not save the list, since no part of it may be drawn.
    const uint16_t outOfRange[3] = {0, 1, 3};
    // These indices are all in range; the list is refused because four is not a multiple of three.
    const uint16_t notTriangles[4] = {0, 1, 2, 0};
    NullRenderer renderer;
    qvtest::LogCapture log(engine::LogLevel::Warning);
    renderer.beginFrame(frame());
    renderer.addTriangles(nullptr, BlendFunc::alphaNonPremultiplied(), vertices, 3, outOfRange, 3);
    renderer.addTriangles(nullptr, BlendFunc::alphaNonPremultiplied(), vertices, 3, notTriangles,
                          4);
    renderer.addTriangles(nullptr, BlendFunc::alphaNonPremultiplied(), nullptr, 3, outOfRange, 3);
    renderer.addTriangles(nullptr, BlendFunc::alphaNonPremultiplied(), vertices, 0, nullptr,
                          0);  // empty: silent
    renderer.endFrame();
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 0u);
    EXPECT_EQ(renderer.getLastFrameStats().triangles, 0u);
    // One line for each of the three refused lists: index out of range, incomplete triangle, null
    // vertices. The empty list adds none.
    EXPECT_EQ(log.lines().size(), 3u);
}

// A node drawing itself: its callback runs at its place in the queue during endFrame, with
// the transform it was queued with; it closes the open batch, and its own draw counts.
TEST(RendererCustomCommand, RunsInQueueOrderAndSplitsBatches) {
    RefPtr<Texture2D> texture = makeTexture();
    RefPtr<ProgramState> state(
        ProgramState::create(ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor)));
    ASSERT_TRUE(state);
    // The state refers to this array by address, so it has to stay alive until endFrame has run
    // the callback that draws from it.
    const float positions[6] = {0, 0, 10, 0, 0, 10};
    state->setVertexAttribArray("a_position", 2, positions);

    for (bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "null backend" : "geometry backend");
        NullRenderer null;
        rendertest::GeometryRenderer keeping;
        Renderer& renderer = counting ? static_cast<Renderer&>(null) : keeping;
        CustomCommand command;
        std::vector<AffineTransform> seen;
        // The lambda captures by reference and runs later, inside endFrame. `seen`, `state` and
        // `texture` must therefore still exist at that point, which they do because they are
        // declared in or outside the loop body.
        command.func = [&](Renderer& r, const AffineTransform& transform) {
            seen.push_back(transform);
            ArrayDraw draw;
            draw.programState = state.get();
            draw.texture = texture.get();
            draw.modelToWorld = transform;
            draw.vertexCount = 3;
            r.drawArrays(draw);
            EXPECT_FALSE(r.checkGraphicsError("test", 1));
        };

        renderer.beginFrame(frame());
        renderer.addQuad(texture.get(), BlendFunc::alphaPremultiplied(), unitQuad(0));
        // The transform is handed over when the command is queued and comes back as the callback's
        // argument. A translation of (5, 7) is easy to tell from an identity that was passed by
        // mistake.
        command.init(0.0f, AffineTransform::translation(5, 7));
        renderer.addCustomCommand(&command);
        renderer.addQuad(texture.get(), BlendFunc::alphaPremultiplied(),
                         unitQuad(1));  // same key, new batch
        EXPECT_TRUE(seen.empty()) << "callbacks wait for endFrame";
        renderer.endFrame();

        ASSERT_EQ(seen.size(), 1u);
        // The callback must receive the queued transform unchanged, since it builds its own model
        // matrix from it.
        EXPECT_EQ(seen[0], AffineTransform::translation(5, 7));
        const RenderStats& stats = renderer.getLastFrameStats();
        EXPECT_EQ(stats.drawCalls, 3u);  // two batches and the polygon's own draw
        EXPECT_EQ(stats.customCommands, 1u);
        // The null backend keeps no execution order, so the sequence can be checked for the
        // geometry backend alone.
        if (!counting) {
            EXPECT_EQ(keeping.order, (std::vector<std::string>{"batch", "custom", "batch"}));
        }
    }
}

// Array draws of consecutive commands join when the joined program can draw them alike
// (same texture, blend and uniform values, at most kMaxJoinedArrayDraws); anything drawn
// between them, or any difference, starts a new draw. Both backends count the same.
TEST(RendererCustomCommand, ConsecutivePolygonDrawsJoin) {
    RefPtr<Texture2D> a = makeTexture(), b = makeTexture();
    const ShaderProgram* polygonProgram =
        ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor);
    const float positions[6] = {0, 0, 10, 0, 0, 10};
    const float coordinates[6] = {0, 0, 1, 0, 0, 1};
    auto makeState = [&](float alpha) {
        RefPtr<ProgramState> state(ProgramState::create(polygonProgram));
        state->setVertexAttribArray("a_position", 2, positions);
        state->setVertexAttribArray("a_texCoord", 2, coordinates);
        state->setUniformVec4("u_color", 1, 1, 1, alpha);
        return state;
    };
    // `opaque` and `sameColour` are separate objects with equal contents. Joining them in the
    // first case shows that states are compared by their values and not by address.
    RefPtr<ProgramState> opaque = makeState(1), sameColour = makeState(1), faded = makeState(0.5f);
    RefPtr<ProgramState> noCoordinates(ProgramState::create(polygonProgram));
    noCoordinates->setVertexAttribArray("a_position", 2, positions);

    // One queued item: a polygon draw, or a quad when `state` is null.
    struct Item {
        ProgramState* state;
        const Texture2D* texture;
        BlendFunc blend = BlendFunc::alphaPremultiplied();
        PrimitiveType primitive = PrimitiveType::Triangles;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        uint32_t drawCalls;
    };
    std::vector<Item> seventeen(Renderer::kMaxJoinedArrayDraws + 1, Item{opaque.get(), a.get()});
    const std::vector<Case> cases = {
        {"three alike",
         {{opaque.get(), a.get()}, {sameColour.get(), a.get()}, {opaque.get(), a.get()}},
         1},
        {"a quad between",
         {{opaque.get(), a.get()}, {nullptr, a.get()}, {opaque.get(), a.get()}},
         3},
        {"another texture", {{opaque.get(), a.get()}, {opaque.get(), b.get()}}, 2},
        {"another colour", {{opaque.get(), a.get()}, {faded.get(), a.get()}}, 2},
        {"another blend",
         {{opaque.get(), a.get()}, {opaque.get(), a.get(), BlendFunc::additive()}},
         2},
        {"not triangles",
         {{opaque.get(), a.get()},
          {opaque.get(), a.get(), BlendFunc::alphaPremultiplied(), PrimitiveType::TriangleFan},
          {opaque.get(), a.get()}},
         3},
        {"an array missing", {{opaque.get(), a.get()}, {noCoordinates.get(), a.get()}}, 2},
        {"one part more than matrices", seventeen, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullRenderer null;
        rendertest::GeometryRenderer keeping;
        for (Renderer* renderer :
             {static_cast<Renderer*>(&null), static_cast<Renderer*>(&keeping)}) {
            // The vector is sized before queueing because the renderer is given the addresses of
            // its elements. Growing it inside the loop could move the commands, and they are
            // needed until endFrame.
            std::vector<CustomCommand> commands(c.items.size());
            renderer->beginFrame(frame());
            for (size_t i = 0; i < c.items.size(); ++i) {
                // A copy, captured by value below: the callback runs in endFrame, after this loop
                // variable has gone.
                const Item item = c.items[i];
                if (!item.state) {
                    renderer->addQuad(item.texture, item.blend, unitQuad(0));
                    continue;
                }
                commands[i].func = [item](Renderer& r, const AffineTransform& transform) {
                    ArrayDraw draw;
                    draw.programState = item.state;
                    draw.texture = item.texture;
                    draw.blend = item.blend;
                    draw.modelToWorld = transform;
                    draw.primitive = item.primitive;
                    draw.vertexCount = 3;
                    r.drawArrays(draw);
                };
                // Each command gets its own translation, 0, 1, 2 and so on. Draws that are
                // otherwise alike must still join, so a different transform alone is no reason to
                // split them.
                commands[i].init(0.0f, AffineTransform::translation(float(i), 0));
                renderer->addCustomCommand(&commands[i]);
            }
            renderer->endFrame();
            // For the quad in the middle this means 1 + 1 + 1: the open array draw ends, the
            // quad's batch is drawn, and the following polygon cannot rejoin the earlier one.
            EXPECT_EQ(renderer->getLastFrameStats().drawCalls, c.drawCalls);
        }
    }
}

TEST(RendererCustomCommand, CommandsWithoutCallbackAndEmptyDrawsCountNothing) {
    NullRenderer renderer;
    CustomCommand empty;
    renderer.beginFrame(frame());
    // Neither a null pointer nor a command without a function may reach the count of custom
    // commands.
    renderer.addCustomCommand(nullptr);
    renderer.addCustomCommand(&empty);
    CustomCommand nothingToDraw;
    // This command does have a function, so it counts as one, but a default ArrayDraw has nothing
    // to draw and must not add a draw call.
    nothingToDraw.func = [](Renderer& r, const AffineTransform&) { r.drawArrays(ArrayDraw{}); };
    renderer.addCustomCommand(&nothingToDraw);
    renderer.endFrame();
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 0u);
    EXPECT_EQ(renderer.getLastFrameStats().customCommands, 1u);
}

TEST(ProgramStateTest, UniformsAndAttributesAreReplacedByName) {
    // Without a program there is no state to build, so the caller gets null and has to check for
    // it.
    EXPECT_EQ(ProgramState::create(nullptr), nullptr);
    RefPtr<ProgramState> state(
        ProgramState::create(ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor)));
    ASSERT_TRUE(state);
    state->setUniformColor("u_color", Color4F{1, 0.5f, 0.25f, 1});
    state->setUniformColor("u_color", Color4F{0.1f, 0.2f, 0.3f, 0.4f});
    ASSERT_EQ(state->getUniforms().size(), 1u);
    const ProgramState::Uniform* color = state->findUniform("u_color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->components, 4);
    // The last component comes from the second call, 0.4 instead of 1, so the newer value replaced
    // the older one in the same entry.
    EXPECT_FLOAT_EQ(color->values[3], 0.4f);
    EXPECT_EQ(state->findUniform("u_other"), nullptr);

    // Both arrays hold the same zeros, so the check on `data` can tell them apart by address
    // alone. It shows that the state stores the caller's pointer and does not copy the elements.
    const float first[4] = {}, second[4] = {};
    state->setVertexAttribArray("a_texCoord", 2, first);
    state->setVertexAttribArray("a_texCoord", 2, second);
    ASSERT_EQ(state->getAttributes().size(), 1u);
    EXPECT_EQ(state->findAttribute("a_texCoord")->data, second);

    qvtest::LogCapture log(engine::LogLevel::Warning);
    // A vertex attribute has at most four components in OpenGL ES 2. A refused call logs one
    // warning and leaves no entry under that name, not even a partial one.
    state->setVertexAttribArray("a_position", 5, first);      // too many components
    state->setVertexAttribArray("a_position", 2, first, -4);  // negative stride
    EXPECT_EQ(state->findAttribute("a_position"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    AutoreleasePool::getInstance().clear();
}

TEST(ShaderProgramTest, BuiltinsAreDistinctAndNameTheEngineAttributes) {
    const ShaderProgram* textured = ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureColor);
    const ShaderProgram* solid = ShaderProgram::getBuiltin(BuiltinProgram::PositionColor);
    const ShaderProgram* uniformColor =
        ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor);
    EXPECT_NE(textured->getId(), solid->getId());
    EXPECT_NE(solid->getId(), uniformColor->getId());
    // Asking twice yields the same object, so program pointers can be compared directly when
    // deciding whether two draws match.
    EXPECT_EQ(textured, ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureColor));
    // Uniforms and attributes are set by name, so the sources must declare the exact names that
    // the tests above pass to ProgramState.
    EXPECT_NE(uniformColor->getFragmentSource().find("uniform lowp vec4 u_color"),
              std::string::npos);
    EXPECT_NE(uniformColor->getVertexSource().find("attribute vec2 a_texCoord"), std::string::npos);
    // This program takes its colour from the uniform, so a per-vertex colour attribute must be
    // absent from the vertex shader.
    EXPECT_EQ(uniformColor->getVertexSource().find("a_color"), std::string::npos);
    // The solid program draws without a texture, so its fragment shader must not sample one.
    EXPECT_EQ(solid->getFragmentSource().find("texture2D"), std::string::npos);
}
