// Frame animation: which frame shows when, the last frame at the end, loops, restoring,
// and frames the cache does not have.

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Animation.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

using engine::Animate;
using engine::Animation;
using engine::Sprite;
using engine::SpriteFrame;

namespace {

// Each test starts with the format-2 sheet loaded and one sprite showing plain.png in a running
// scene. None of the walk frames is shown at first, so a change of frame proves that the animation
// acted.
class AnimateTest : public spritetest::SpriteFixture {
protected:
    void SetUp() override {
        loadFormat2();
        _scene = engine::Scene::create();
        _harness.runScene(_scene);
        _sprite = Sprite::createWithSpriteFrameName("plain.png");
        _scene->addChild(_sprite);
    }

    // Keeps the order and the length of the names: one the cache lacks becomes a null entry, which
    // lets tests hand gaps to an animation.
    std::vector<SpriteFrame*> framesNamed(const std::vector<std::string>& names) {
        std::vector<SpriteFrame*> result;
        for (const std::string& name : names) result.push_back(frames().findSpriteFrame(name));
        return result;
    }

    /// The name of the frame the sprite shows, among the fixture's names.
    std::string shown() {
        // Asks the sprite about each known frame in turn; "?" means it shows something outside
        // this list.
        for (const char* name : {"plain.png", "walk_1.png", "walk_2.png", "walk_3.png"}) {
            if (_sprite->isFrameDisplayed(frames().findSpriteFrame(name))) return name;
        }
        return "?";
    }

    /// Runs frames of 1/60 s and records the frame shown after each of `checkpoints`.
    std::vector<std::string> shownAt(const std::vector<int>& checkpoints) {
        std::vector<std::string> seen;
        int frame = 0;
        for (int checkpoint : checkpoints) {
            _harness.advanceFrames(checkpoint - frame);
            frame = checkpoint;
            seen.push_back(shown());
        }
        return seen;
    }

    engine::Scene* _scene = nullptr;
    Sprite* _sprite = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(AnimateTest, PlaysFramesInTheGivenOrderOnceAndKeepsTheLast) {
    // Counting down, as an animation from frame 3 to frame 1 does.
    Animation* animation = Animation::createWithSpriteFrames(
        framesNamed({"walk_3.png", "walk_2.png", "walk_1.png"}), 0.1f);
    ASSERT_NE(animation, nullptr);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    // Three frames of 0.1 s each.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    _sprite->runAction(animate);

    // 0.3 s at 60 frames per second is 18 frames; sample each frame's middle.
    EXPECT_EQ(shownAt({3, 9, 15, 18}),
              (Names{"walk_3.png", "walk_2.png", "walk_1.png", "walk_1.png"}));
    // The action has ended and left the sprite by itself. The further 30 frames show that nothing
    // restarts or resets the picture.
    EXPECT_EQ(_sprite->getNumberOfRunningActions(), 0u);
    _harness.advanceFrames(30);
    EXPECT_EQ(shown(), "walk_1.png");
}

TEST_F(AnimateTest, LoopsStartAgainAtTheFirstFrameAndUnequalUnitsLastLonger) {
    Animation* animation = Animation::create();
    // Two units for walk_1 and the default of one for walk_2 make three units a loop: 3 * 0.1 s *
    // 2 loops = 0.6 s.
    animation->addSpriteFrame(frames().findSpriteFrame("walk_1.png"), 2.0f);
    animation->addSpriteFrame(frames().findSpriteFrame("walk_2.png"));
    // Set after the frames were added, which works because frames store units, not seconds. It has
    // to precede Animate::create, whose duration is checked next.
    animation->setDelayPerUnit(0.1f);
    animation->setLoops(2);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    // A loop is 18 frames, so checkpoints 24 and 33 are frames 6 and 15 of the second loop and
    // must match the first two samples.
    _sprite->runAction(animate);
    // Per loop: walk_1 for 12 frames, walk_2 for 6.
    EXPECT_EQ(shownAt({6, 15, 24, 33, 36}),
              (Names{"walk_1.png", "walk_2.png", "walk_1.png", "walk_2.png", "walk_2.png"}));
    EXPECT_EQ(_sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoringAnimationGivesTheOriginalFrameBack) {
    Animation* animation =
        Animation::createWithSpriteFrames(framesNamed({"walk_1.png", "walk_2.png"}), 0.1f);
    // At frame 12, the end of 2 * 0.1 s, the sprite goes back to the plain.png it had when the
    // action started, instead of keeping walk_2.
    animation->setRestoreOriginalFrame(true);
    _sprite->runAction(Animate::create(animation));
    EXPECT_EQ(shownAt({3, 9, 12}), (Names{"walk_1.png", "walk_2.png", "plain.png"}));
}

TEST_F(AnimateTest, FramesTheCacheLacksAddNothingAndNothingBreaks) {
    qvtest::LogCapture log;
    // walk_9.png does not exist: getSpriteFrameByName returns null for it and logs the one
    // expected line.
    std::vector<SpriteFrame*> withGap{frames().getSpriteFrameByName("walk_1.png"),
                                      frames().getSpriteFrameByName("walk_9.png"),
                                      frames().getSpriteFrameByName("walk_2.png")};
    EXPECT_EQ(log.problemCount(), 1u);
    Animation* animation = Animation::createWithSpriteFrames(withGap, 0.1f);
    // The null entry is skipped and takes no time, so the animation lasts 0.2 s and ends at frame
    // 12 on walk_2.
    ASSERT_EQ(animation->getFrames().size(), 2u);
    _sprite->runAction(Animate::create(animation));
    EXPECT_EQ(shownAt({3, 12}), (Names{"walk_1.png", "walk_2.png"}));

    // No frame at all: a plain wait that leaves the picture alone.
    Animation* empty =
        Animation::createWithSpriteFrames(framesNamed({"gone_1.png", "gone_2.png"}), 0.1f);
    // A list of nothing but nulls still gives an animation object, just one without frames.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getFrames().empty());
    _sprite->runAction(Animate::create(empty));
    _harness.advanceFrames(5);
    EXPECT_EQ(shown(), "walk_2.png");

    // A target that is not a sprite runs the action without effect.
    engine::Node* plainNode = engine::Node::create();
    _scene->addChild(plainNode);
    plainNode->runAction(
        Animate::create(Animation::createWithSpriteFrames(framesNamed({"walk_3.png"}), 0.1f)));
    // The action lasts 0.1 s, or 6 frames, so 10 are enough for it to finish and be removed from
    // the plain node.
    _harness.advanceFrames(10);
    EXPECT_EQ(plainNode->getNumberOfRunningActions(), 0u);

    // Unlike an empty animation, a null one is refused.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

// The copy owns a separate Animation, so later changes to one would not reach the other. Only the
// copy is run, which shows that it does not depend on the original having started.
TEST_F(AnimateTest, CloneRunsTheSameFramesIndependently) {
    Animate* original = Animate::create(
        Animation::createWithSpriteFrames(framesNamed({"walk_2.png", "walk_3.png"}), 0.1f));
    Animate* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), original->getAnimation());
    EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
    _sprite->runAction(copy);
    EXPECT_EQ(shownAt({3, 9, 12}), (Names{"walk_2.png", "walk_3.png", "walk_3.png"}));
}

}  // namespace
