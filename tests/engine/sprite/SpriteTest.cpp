// Sprite geometry, texture coordinates, colour and drawing.

#include <new>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/NullRenderer.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

using engine::QuadVertices;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// Builds sprites from the fixture sheets and compares their quads, colours and queued vertices
// with numbers worked out by hand. Geometry tests put expected corners in a QuadCase and hand it
// to expectQuad. Drawing tests either visit a node with a QuadRecorder, between beginFrame and
// endFrame, or run a scene through the harness and read the frame's statistics. The fixture
// empties the frame and texture caches around each test, so a test has to load a sheet before it
// asks for a frame by name.
constexpr float kTexel = 1.0f / 32.0f;  // the fixture texture is 32 x 32

// Two corners fix the position because the untransformed quad is an axis-aligned rectangle. All
// four texture corners are spelled out because a rotated or flipped picture pairs them
// differently. Only the table test reads frame and contentSize; expectQuad ignores both, so
// elsewhere they merely label the numbers.
struct QuadCase {
    const char* frame;
    Size contentSize;
    Vec2 bottomLeft, topRight;        // quad corners in the node's space
    Vec2 texBL, texBR, texTL, texTR;  // in texels of the fixture texture
};

// The other two corners are derived from bottomLeft and topRight. Positions must match exactly,
// while texture coordinates get a small tolerance after conversion from texels, for example texel
// 20 becomes 20/32 = 0.625. The checks are non-fatal, so one run reports every wrong corner.
void expectQuad(const QuadVertices& quad, const QuadCase& c) {
    EXPECT_EQ(quad.bl.position, c.bottomLeft);
    EXPECT_EQ(quad.tr.position, c.topRight);
    EXPECT_EQ(quad.br.position, Vec2(c.topRight.x, c.bottomLeft.y));
    EXPECT_EQ(quad.tl.position, Vec2(c.bottomLeft.x, c.topRight.y));
    EXPECT_TRUE(quad.bl.texCoord.fuzzyEquals(c.texBL * kTexel, 1e-6f))
        << quad.bl.texCoord.x << "," << quad.bl.texCoord.y;
    EXPECT_TRUE(quad.br.texCoord.fuzzyEquals(c.texBR * kTexel, 1e-6f))
        << quad.br.texCoord.x << "," << quad.br.texCoord.y;
    EXPECT_TRUE(quad.tl.texCoord.fuzzyEquals(c.texTL * kTexel, 1e-6f))
        << quad.tl.texCoord.x << "," << quad.tl.texCoord.y;
    EXPECT_TRUE(quad.tr.texCoord.fuzzyEquals(c.texTR * kTexel, 1e-6f))
        << quad.tr.texCoord.x << "," << quad.tr.texCoord.y;
}

class SpriteTest : public spritetest::SpriteFixture {};

TEST_F(SpriteTest, TrimmedAndRotatedFramesSitInTheirUntrimmedBox) {
    loadFormat2();
    loadFormat3();
    // Texture v runs down from the top row. A rotated frame is stored turned 90 degrees
    // clockwise, so the picture's bottom-left corner is the stored block's top-left.
    const QuadCase cases[] = {
        {"plain.png", {4, 4}, {0, 0}, {4, 4}, {0, 20}, {4, 20}, {0, 16}, {4, 16}},
        // 6 x 4 trimmed out of 10 x 8, its centre 1 right and 1 down of the source centre.
        {"trimmed.png", {10, 8}, {3, 1}, {9, 5}, {8, 4}, {14, 4}, {8, 0}, {14, 0}},
        // 10 x 4 stored as 4 x 10 at (0, 8).
        {"rotated.png", {10, 4}, {0, 0}, {10, 4}, {0, 8}, {0, 18}, {4, 8}, {4, 18}},
        // Rotated and trimmed: 6 x 10 of 8 x 14, offset (-1, 2), stored as 10 x 6 at (16, 16).
        {"hero.png", {8, 14}, {0, 4}, {6, 14}, {16, 16}, {16, 22}, {26, 16}, {26, 22}},
    };
    // Worked for hero.png: the box centre (4, 7) plus the offset (-1, 2) gives (3, 9), and half of
    // 6 x 10 either side gives (0, 4) to (6, 14). For rotated.png, walking along the picture's
    // bottom edge goes down the stored block, from texel (0, 8) to (0, 18).
    for (const QuadCase& c : cases) {
        // Failures inside expectQuad point at the helper's own lines, so the trace is what tells
        // which frame was wrong.
        SCOPED_TRACE(c.frame);
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), c.contentSize);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
        expectQuad(sprite->getQuad(), c);
    }
}

TEST_F(SpriteTest, FlippingMirrorsPictureAndTrimInsideTheBox) {
    loadFormat2();
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    // The trimmed rect is mirrored within the 10-wide box, not in place: x 3 to 9 becomes 10 - 9 =
    // 1 to 10 - 3 = 7. The left and right texture corners swap as well.
    sprite->setFlippedX(true);
    expectQuad(sprite->getQuad(),
               {"trimmed.png", {10, 8}, {1, 1}, {7, 5}, {14, 4}, {8, 4}, {14, 0}, {8, 0}});
    // The X flip is still on, so this expects both. Vertically, 1 to 5 in the 8-high box becomes 8
    // - 5 = 3 to 8 - 1 = 7.
    sprite->setFlippedY(true);
    expectQuad(sprite->getQuad(),
               {"trimmed.png", {10, 8}, {1, 3}, {7, 7}, {14, 0}, {8, 0}, {14, 4}, {8, 4}});
    // Clearing both flips must give back the very first quad, which shows that flips are not
    // accumulated into the stored geometry.
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    expectQuad(sprite->getQuad(),
               {"trimmed.png", {10, 8}, {3, 1}, {9, 5}, {8, 4}, {14, 4}, {8, 0}, {14, 0}});
    EXPECT_EQ(sprite->getContentSize(), Size(10, 8));
}

TEST_F(SpriteTest, DrawsItsQuadInWorldSpaceThroughTheRenderer) {
    loadFormat2();
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    // The position places the anchor, which is (5, 4) in the box. With the scale of 2, local (3,
    // 1) lands at 100 + 2 * (3 - 5) = 96 and 50 + 2 * (1 - 4) = 44.
    sprite->setPosition(100, 50);
    sprite->setScale(2.0f);

    spritetest::QuadRecorder recorder;
    recorder.beginFrame({});
    sprite->visit(recorder, engine::AffineTransform::identity(), true);
    ASSERT_EQ(recorder.vertices().size(), 4u);
    // Anchor in the middle of the 10 x 8 box, doubled: the box spans (90, 42)-(110, 58).
    EXPECT_EQ(recorder.vertices()[0].position, Vec2(96, 44));   // bottom-left of the trimmed rect
    EXPECT_EQ(recorder.vertices()[3].position, Vec2(108, 52));  // top-right
    recorder.endFrame();
    EXPECT_EQ(recorder.getLastFrameStats().quads, 1u);
    EXPECT_EQ(recorder.getLastFrameStats().drawCalls, 1u);
}

// The world quad is kept between frames: whatever changes (the node, its parent, the
// picture, the colour), the next frame's vertices must be those of a freshly made sprite.
TEST_F(SpriteTest, KeptWorldQuadFollowsEveryChange) {
    loadFormat2();
    engine::Node* parent = engine::Node::create();
    // Lets the parent's tint reach the sprite's vertices in the "parent tinted" step.
    parent->setCascadeColorEnabled(true);
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    parent->addChild(sprite);
    sprite->setPosition(100, 50);

    // Draws one frame into a recorder of its own, so nothing from an earlier step is left in the
    // list. The vertices are copied out because the recorder is destroyed on return.
    auto drawn = [&]() {
        spritetest::QuadRecorder recorder;
        recorder.beginFrame({});
        parent->visit(recorder, engine::AffineTransform::identity(), false);
        std::vector<engine::Vertex> vertices(recorder.vertices().begin(),
                                             recorder.vertices().end());
        recorder.endFrame();
        return vertices;
    };
    // Draws first and only then asks the sprite for its transform and quad, so the visit itself
    // has to pick up the change just made. Positions allow for rounding in the transform; texture
    // coordinates and colours are passed through and must be equal.
    auto expectFresh = [&](const char* step) {
        const std::vector<engine::Vertex> vertices = drawn();
        // Guards the indexing below. A failure leaves only this lambda, so the test still goes on
        // to its later steps.
        ASSERT_EQ(vertices.size(), 4u) << step;
        const engine::AffineTransform world = sprite->getNodeToWorldTransform();
        // Listed in the order in which the renderer receives a quad's vertices: bottom-left,
        // bottom-right, top-left, top-right.
        const engine::Vertex* expected[4] = {&sprite->getQuad().bl, &sprite->getQuad().br,
                                             &sprite->getQuad().tl, &sprite->getQuad().tr};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(vertices[i].position.fuzzyEquals(world.apply(expected[i]->position), 1e-3f))
                << step << ", corner " << i << ": " << vertices[i].position.x << ","
                << vertices[i].position.y;
            EXPECT_EQ(vertices[i].texCoord, expected[i]->texCoord) << step << ", corner " << i;
            EXPECT_EQ(vertices[i].color, expected[i]->color) << step << ", corner " << i;
        }
    };
    expectFresh("first frame");
    // With nothing changed in between, the second frame must still yield the full quad.
    expectFresh("unchanged");
    // The changes from here on pile up and are never undone, so the new frame, for instance, is
    // set on a sprite that is already turned, flipped and under a scaled parent.
    sprite->setRotation(30);
    expectFresh("turned");
    parent->setPosition(7, -3);
    parent->setScale(1.5f);
    expectFresh("parent moved");
    sprite->setFlippedX(true);
    expectFresh("flipped");
    sprite->setSpriteFrame("rotated.png");
    expectFresh("new frame");
    parent->setColor({0, 128, 255});
    expectFresh("parent tinted");
    sprite->setOpacity(40);
    expectFresh("faded");
}

TEST_F(SpriteTest, SpritesOfOneSheetBatchIntoOneDrawCall) {
    loadFormat2();
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    for (const char* name : {"plain.png", "trimmed.png", "rotated.png", "walk_1.png"}) {
        scene->addChild(Sprite::createWithSpriteFrameName(name));
    }
    // A fifth child that must not be counted: the statistics below expect four quads.
    Sprite* hidden = Sprite::createWithSpriteFrameName("walk_2.png");
    hidden->setVisible(false);
    scene->addChild(hidden);
    harness.advanceFrames(1);
    EXPECT_EQ(harness.renderer().getLastFrameStats().quads, 4u);
    EXPECT_EQ(harness.renderer().getLastFrameStats().drawCalls, 1u);
}

TEST_F(SpriteTest, ColourAndOpacityReachTheVerticesPremultiplied) {
    loadFormat2();
    engine::Node* parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    parent->addChild(sprite);

    // Each channel becomes channel * 128 / 255: 200 gives 100, 100 gives 50 and 50 gives 25. The
    // quad is read without drawing, so the getter must already reflect the setters.
    sprite->setColor({200, 100, 50});
    sprite->setOpacity(128);
    // The loaded texture is premultiplied, so the colour is scaled by the opacity.
    EXPECT_EQ(sprite->getQuad().bl.color, engine::Color4B(100, 50, 25, 128));
    EXPECT_EQ(sprite->getQuad().tr.color, engine::Color4B(100, 50, 25, 128));
    EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::alphaPremultiplied());

    // The sprite's own opacity stays 128, but the cascaded product is 0, and premultiplying then
    // zeroes the colour channels too.
    parent->setOpacity(0);
    EXPECT_EQ(sprite->getQuad().bl.color, engine::Color4B(0, 0, 0, 0));
    // Opacity is restored first so that the tint is seen alone: red is multiplied by 0, while
    // green, blue and alpha keep their earlier values.
    parent->setOpacity(255);
    parent->setColor({0, 255, 255});
    EXPECT_EQ(sprite->getQuad().bl.color, engine::Color4B(0, 50, 25, 128));
}

TEST_F(SpriteTest, ImagesTexturesAndFramesMakeTheSameKindOfSprite) {
    harness.director().setContentScaleFactor(2.0f);
    loadFormat2();
    Sprite* fromFile = Sprite::create("sprite/sheet.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize(), Size(16, 16));  // 32 pixels at 2 pixels per point
    expectQuad(fromFile->getQuad(),
               {"sheet.png", {16, 16}, {0, 0}, {16, 16}, {0, 32}, {32, 32}, {0, 0}, {32, 0}});

    // The rect is given in points: (4, 0, 3, 2) doubles to the pixels (8, 0, 6, 4). Those are the
    // texels trimmed.png uses below, but here the box is just the rect, with no trimmed border.
    Sprite* part = Sprite::createWithTexture(fromFile->getTexture(), {4, 0, 3, 2});
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(3, 2));
    expectQuad(part->getQuad(), {"part", {3, 2}, {0, 0}, {3, 2}, {8, 4}, {14, 4}, {8, 0}, {14, 0}});
    // The frame made for a bare rect describes what is shown.
    ASSERT_NE(part->getSpriteFrame(), nullptr);
    EXPECT_EQ(part->getSpriteFrame()->getRectInPixels(), engine::Rect(8, 0, 6, 4));

    Sprite* framed = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), Size(5, 4));
    EXPECT_TRUE(framed->isFrameDisplayed(frames().findSpriteFrame("trimmed.png")));
    EXPECT_FALSE(framed->isFrameDisplayed(frames().findSpriteFrame("plain.png")));
    // In points the box centre is (2.5, 2) and the offset (0.5, -0.5), giving (3, 1.5). Half of 3
    // x 2 either side makes (1.5, 0.5) to (4.5, 2.5). Texels do not depend on the scale factor.
    expectQuad(
        framed->getQuad(),
        {"trimmed@2x", {5, 4}, {1.5f, 0.5f}, {4.5f, 2.5f}, {8, 4}, {14, 4}, {8, 0}, {14, 0}});
}

TEST_F(SpriteTest, SettingAFrameChangesPictureAndSizeButAMissingOneChangesNothing) {
    loadFormat2();
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setDisplayFrame(frames().findSpriteFrame("rotated.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 4));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getSpriteFrame(), frames().findSpriteFrame("rotated.png"));

    // Starts after the valid calls, so the count covers just the two failing ones.
    qvtest::LogCapture log;
    sprite->setSpriteFrame("no_such_frame.png");
    // The cast selects the overload that takes a frame rather than a name.
    sprite->setSpriteFrame(static_cast<engine::SpriteFrame*>(nullptr));
    EXPECT_EQ(log.problemCount(), 2u);
    EXPECT_EQ(sprite->getSpriteFrame(), frames().findSpriteFrame("rotated.png"));
}

TEST_F(SpriteTest, MissingImageOrFrameLogsOneLineAndYieldsNull) {
    struct Case {
        const char* what;
        Sprite* (*make)();
    };
    const Case cases[] = {
        {"missing_image.png", [] { return Sprite::create("sprite/missing_image.png"); }},
        {"missing_frame.png",
         [] { return Sprite::createWithSpriteFrameName("missing_frame.png"); }},
        {"null frame", [] { return Sprite::createWithSpriteFrame(nullptr); }},
        {"null texture", [] { return Sprite::createWithTexture(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture per case keeps the count at one line for each failure.
        qvtest::LogCapture log;
        EXPECT_EQ(c.make(), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        // Only the cases labelled with a file name require that name in the log; the null cases
        // have none to mention.
        if (std::string(c.what).find(".png") != std::string::npos) {
            EXPECT_TRUE(log.contains(c.what));
        }
    }
}

// A game object that is a sprite and picks its frame in its own init (as the ball does).
class FramedBall : public Sprite {
public:
    // The check on ball keeps init from being called when the allocation returned null.
    static FramedBall* create() {
        auto* ball = new (std::nothrow) FramedBall();
        return engine::createdOrNull(ball, ball && ball->init());
    }
    // Calls a named initialiser of the base class, which must not call the virtual init in turn,
    // or it would come back here. The test checks this through initCalls being 1.
    bool init() override {
        ++initCalls;
        return Sprite::initWithSpriteFrameName("walk_3.png");
    }
    int initCalls = 0;
};

TEST_F(SpriteTest, SubclassesMayInitialiseFromTheirOwnInit) {
    loadFormat2();
    FramedBall* ball = FramedBall::create();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->initCalls, 1);
    EXPECT_TRUE(ball->isFrameDisplayed(frames().findSpriteFrame("walk_3.png")));
    EXPECT_EQ(ball->getContentSize(), Size(4, 4));
}

TEST_F(SpriteTest, EmptySpriteDrawsNothingUntilGivenATexture) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    spritetest::QuadRecorder recorder;
    recorder.beginFrame({});
    sprite->visit(recorder, engine::AffineTransform::identity(), true);
    EXPECT_TRUE(recorder.vertices().empty());

    loadFormat2();
    // The frame serves only to reach the sheet's texture. The sprite had no rect, so it takes the
    // whole 32 x 32 image, not the 4 x 4 picture.
    sprite->setTexture(frames().findSpriteFrame("plain.png")->getTexture());
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    // Same recorder and same frame as the empty visit, so the four vertices come from this visit
    // alone.
    sprite->visit(recorder, engine::AffineTransform::identity(), true);
    EXPECT_EQ(recorder.vertices().size(), 4u);
    recorder.endFrame();
}

}  // namespace
