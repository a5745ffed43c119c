/*
 * Checks the scale and aspect calculations of GameViewHelper and the frame animations that
 * AnimateCreator builds from numbered names. The helper tests first pass sizes in directly, then
 * use a ScenarioHarness window for the forms without arguments. The animation tests put three
 * frames into the shared SpriteFrameCache and compare frame pointers with the cache's own, which
 * shows both the choice and the order of frames. The last test runs an animation on a sprite in a
 * live scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/AnimateCreator.h"
#include "Utils/GameViewHelper.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Animation.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

TEST(GameViewHelper, ScaleRatioIsAtMostOneOnEachAxis) {
    // Each axis divides the smaller of window and design (568 x 320) by the larger, so the ratio
    // drops below 1 in both directions: width 1136 gives 568 / 1136 = 0.5 and width 284 gives 284
    // / 568 = 0.5.
    const struct {
        engine::Size window;
        float sx, sy;
    } cases[] = {
        {{568, 320}, 1.0f, 1.0f},
        {{1136, 640}, 0.5f, 0.5f},
        {{480, 320}, 480.0f / 568.0f, 1.0f},
        {{693.33f, 320}, 568.0f / 693.33f, 1.0f},  // a wide phone at design height 320
        {{284, 640}, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        const engine::Vec2 ratio = GameViewHelper::scaleRatio(c.window);
        EXPECT_FLOAT_EQ(ratio.x, c.sx) << c.window.width << " x " << c.window.height;
        EXPECT_FLOAT_EQ(ratio.y, c.sy) << c.window.width << " x " << c.window.height;
    }
    // The no-argument form reads the director's window.
    qvtest::ScenarioHarness harness({1136, 640});
    EXPECT_FLOAT_EQ(GameViewHelper::scaleRatio().x, 0.5f);
    // The design height is now 320, equal to the reference height, so y goes back to 1.
    harness.setDesignResolution(480, 320);
    EXPECT_FLOAT_EQ(GameViewHelper::scaleRatio().y, 1.0f);
}

TEST(GameViewHelper, WidePortraitMeansCloserToSquareThanTwoToThree) {
    // The shorter side over the longer must be strictly above 2/3, whatever the orientation: 768 /
    // 1024 = 0.75 is wide, 640 / 960 is exactly 2/3 and is not, and 640 / 1136 is about 0.56. An
    // empty size counts as not wide.
    const struct {
        engine::Size frame;
        bool wide;
    } cases[] = {
        {{768, 1024}, true},   // 3 : 4 tablet
        {{1024, 768}, true},   // the same in landscape
        {{640, 960}, false},   // exactly 2 : 3
        {{640, 1136}, false},  // 16 : 9
        {{1000, 1000}, true}, {{0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameViewHelper::isAspectRatioWidePortrait(c.frame), c.wide)
            << c.frame.width << " x " << c.frame.height;
    }
    qvtest::ScenarioHarness harness({1536, 2048});
    EXPECT_TRUE(GameViewHelper::isAspectRatioWidePortrait());
    EXPECT_FLOAT_EQ(GameViewHelper::getAdHeight(), 50.0f);
}

/// Frames "anim_%d.png" 1 to 3 in the cache for each test.
class AnimateCreatorTest : public ::testing::Test {
protected:
    AnimateCreatorTest() { qvtest::addTestFrames({"anim_1.png", "anim_2.png", "anim_3.png"}); }
    // Removes the shared cache, so frames added for one test do not carry over to the next.
    ~AnimateCreatorTest() override { engine::SpriteFrameCache::destroyInstance(); }

    // Returns null for a name that is not in the cache.
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->findSpriteFrame(name);
    }
    // The pointers are borrowed from the animation's frames and are only good for comparing while
    // those frames exist.
    static std::vector<engine::SpriteFrame*> framesOf(const engine::Animation* animation) {
        std::vector<engine::SpriteFrame*> frames;
        for (const auto& f : animation->getFrames()) frames.push_back(f.spriteFrame.get());
        return frames;
    }
};

TEST_F(AnimateCreatorTest, FramesFollowTheRangeUpOrDown) {
    using Frames = std::vector<engine::SpriteFrame*>;
    const Frames up = {frame("anim_1.png"), frame("anim_2.png"), frame("anim_3.png")};
    const Frames down = {frame("anim_3.png"), frame("anim_2.png"), frame("anim_1.png")};
    // Both ends of the range are included, and a start above the end counts down. Equal ends give
    // a single frame.
    EXPECT_EQ(framesOf(AnimateCreator::createAnimation("anim_%d.png", 1, 3, 0.15f)), up);
    EXPECT_EQ(framesOf(AnimateCreator::createAnimation("anim_%d.png", 3, 1, 0.15f)), down);
    EXPECT_EQ(framesOf(AnimateCreator::createAnimation("anim_%d.png", 2, 2, 0.15f)),
              Frames{frame("anim_2.png")});

    engine::Animation* animation = AnimateCreator::createAnimation("anim_%d.png", 1, 2, 0.3f);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.3f);
    // Two frames of 0.3 seconds each.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
}

TEST_F(AnimateCreatorTest, MissingFramesAddNothingAndHugeRangesAreCut) {
    qvtest::LogCapture log;
    // Of the five numbers 0 to 4 only 1, 2 and 3 have frames; the other two are skipped without
    // leaving a gap.
    EXPECT_EQ(AnimateCreator::createAnimation("anim_%d.png", 0, 4, 0.1f)->getFrames().size(), 3u);
    // With no frame found the result is an empty animation, not null, so its frame list can still
    // be read.
    EXPECT_TRUE(AnimateCreator::createAnimation("none_%d.png", 1, 2, 0.1f)->getFrames().empty());
    // The cut keeps the start of the range, here 0 to 999, so the three existing frames are still
    // found and the call ends quickly.
    EXPECT_EQ(
        AnimateCreator::createAnimation("anim_%d.png", 0, 2147483647, 0.1f)->getFrames().size(),
        3u);
    EXPECT_TRUE(log.contains("only the first 1000 frames"));
}

TEST_F(AnimateCreatorTest, AnimatePlaysOnceAndLeavesTheLastFrameShown) {
    qvtest::ScenarioHarness harness;
    harness.runScene(engine::Scene::create());
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("anim_1.png");
    harness.scene()->addChild(sprite);
    engine::Animate* animate = AnimateCreator::createAnimate("anim_%d.png", 3, 1, 0.15f);
    ASSERT_NE(animate, nullptr);
    // Three frames of 0.15 seconds, counted down from 3 to 1.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.45f);
    sprite->runAction(animate);
    harness.advanceFrames(2);
    // The sprite was created with anim_1, so seeing anim_3 proves that the animation has set its
    // first frame.
    EXPECT_EQ(sprite->getSpriteFrame(), frame("anim_3.png"));
    // One second is well past the 0.45 the animation lasts, so it has ended and been removed from
    // the sprite.
    harness.advanceSeconds(1.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), frame("anim_1.png"));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

}  // namespace
