// A lost ball: the burst and freeze, the revive point, revival, and the continue offer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/ContinuePopup.h"
#include "Game/InputLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/platform/MessageBox.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "tests/game/Game/FieldFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;

// The tests below lose the ball through playerDie() and follow what comes next: the immediate
// effects on the field, the timed revival while hearts remain, and the offer to continue or the
// end of the run once they are gone. The fixture's helpers build on one another: offered() plays
// through three losses with loseAndRevive() and hands back the popup, which press() then answers.
// Message boxes go to a presenter that stores them as Notice entries in the fixture's list, where
// tests read them. Time passes through the harness, so the seconds advanced must cover the
// animations being waited for.
struct Notice {
    std::string message, title;
};

class RecordingPresenter final : public engine::MessageBoxPresenter {
public:
    // Keeps a reference to the caller's list and does not own it, so the list must outlive the
    // presenter.
    explicit RecordingPresenter(std::vector<Notice>& notices) : _shown(notices) {}
    void showMessageBox(const std::string& message, const std::string& title) override {
        _shown.push_back({message, title});
    }

private:
    std::vector<Notice>& _shown;
};

class DeathTest : public qvtest::FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        // The presenter is handed over for good; the test reads its results through _notices
        // rather than through the presenter.
        engine::setMessageBoxPresenter(std::make_unique<RecordingPresenter>(_notices));
    }
    void TearDown() override {
        // Taken out while _notices still exists: the fixture's members are destroyed after
        // TearDown, and a presenter left installed would hold a dangling reference.
        engine::setMessageBoxPresenter(nullptr);
        FieldFixture::TearDown();
    }

    // Counts the calls recorded since the last clearCalls(), so a test that expects an exact
    // number clears the record first.
    int audioCalls(const std::string& name) const {
        return static_cast<int>(qvtest::recordedFiles(*_audioBackend, name).size());
    }
    /// Starts the run (the first release) and drops the ball with a stroke far from it.
    void startRun() {
        _harness.tap({300, 300});
        _harness.drag({1000, 600}, {1050, 600}, 2);
    }
    /// Loses the ball and waits out the heart, the fade and the revival.
    void loseAndRevive() {
        _field->playerDie();
        // The heart takes 1.2 s and the fade 0.75 s, 1.95 s together, which leaves about a third
        // of a second to spare.
        _harness.advanceSeconds(2.3f);
    }
    /// With hearts gone and a best score the run came close to: the offer on screen.
    /// `whileHidden` runs while the popup waits, hidden, to show.
    ContinuePopup* offered(const std::function<void()>& whileHidden = {}) {
        // Set before the losses, because the offer depends on it: a best of 10 is within 20 points
        // of even a score of 0.
        PrivateUserDefault::setNormalBestScore(1, 10);
        _harness.tap({300, 300});  // starts the run
        // A run has three hearts. Two losses are revived here, and the third, below, is the one
        // that leads to the offer.
        loseAndRevive();
        loseAndRevive();
        _field->playerDie();
        // Just past the 1.2 s heart, so the popup has been added but is still in its 0.9 s of
        // hiding. The further 1.0 s below carries it past that.
        _harness.advanceSeconds(1.3f);
        auto* popup = dynamic_cast<ContinuePopup*>(_scene->getChildByTag(20));
        // ASSERT macros cannot be used in a function that returns a value, so a missing popup is
        // recorded here and returned as null; callers must check for it before going on.
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        EXPECT_EQ(popup->getLocalZOrder(), 20);
        EXPECT_FALSE(popup->isVisible()) << "hidden for 0.9 s";
        if (whileHidden) whileHidden();
        _harness.advanceSeconds(1.0f);
        EXPECT_TRUE(popup->isVisible());
        return popup;
    }
    /// Presses the offer's button (0 no, 1 yes) with a real tap.
    void press(ContinuePopup* popup, size_t index) {
        engine::Menu* menu = popup->getButtons();
        ASSERT_NE(menu, nullptr);
        // Guards the index below. A failure here leaves press() but not the calling test, which
        // carries on with its own checks.
        ASSERT_EQ(menu->getChildren().size(), 2u);
        engine::Node* button = menu->getChildren()[index];
        // The button's position is in the menu's space while a tap is given in world points, hence
        // the conversion.
        _harness.tap(menu->convertToWorldSpace(button->getPosition()));
    }

    std::vector<Notice> _notices;
};

TEST_F(DeathTest, TheBallComesBackAtTheNearestSavePointAtOrBehindIt) {
    struct Case {
        const char* what;
        int course;
        Vec2 ball;
        std::vector<Vec2> course1, course2;
        Vec2 expected;
    };
    // Unlike every save point in the table, so a result equal to it can only have come from the
    // fallback.
    const Vec2 fallback{777, 333};
    // In the first case (900, 250) is about 112 away, (500, 300) is 500 and (950, 800) about 502.
    // The last is nearest measured along x alone, so the case also shows that height counts in the
    // distance. (1001, 300) is 1 away but ahead of the ball.
    const std::vector<Case> cases = {
        {"nearest behind; ahead never, however close",
         1,
         {1000, 300},
         {{500, 300}, {900, 250}, {1001, 300}, {950, 800}},
         {},
         {900, 250}},
        {"level with the ball counts", 1, {1000, 300}, {{1000, 0}, {600, 300}}, {}, {1000, 0}},
        {"none within 999: the fallback", 1, {1000, 300}, {{0, 300}}, {}, fallback},
        {"998 away is within reach", 1, {1000, 300}, {{2, 300}}, {}, {2, 300}},
        {"exactly 999 away is not", 1, {1000, 300}, {{1, 300}}, {}, fallback},
        {"no save points: the fallback", 1, {1000, 300}, {}, {}, fallback},
        {"over the start line: course 1's", 4, {1000, 300}, {{800, 300}}, {{990, 300}}, {800, 300}},
        {"course 2: its own", 2, {1000, 300}, {{990, 300}}, {{800, 300}}, {800, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshField();
        _field->setCurrentCourse(c.course);
        for (const Vec2& p : c.course1) _field->addSavePoint(1, p);
        for (const Vec2& p : c.course2) _field->addSavePoint(2, p);
        _field->setFallbackRevivePoint(fallback);
        _ball->setPosition(c.ball);
        // The previous case ended in a loss, so the ball is made alive again before it is lost
        // once more.
        _ball->setIsAlive(true);
        _field->playerDie();
        // Checked without advancing a frame: the ball and its streak are moved to the revive point
        // at the moment of loss, not at the revival.
        EXPECT_EQ(_ball->getPosition(), c.expected);
        EXPECT_EQ(_field->getMotionStreak()->getPosition(), c.expected);
        _scene->reviveOnceHeart();  // keeps the run going for the next case
    }
}

TEST_F(DeathTest, ALostBallBurstsFreezesTheFieldCostsAHeartAndRevivesWaitingForAStroke) {
    startRun();
    ASSERT_TRUE(_field->getRun().playing);
    EnemySprite* enemy = addEnemy(1, _ball->getPosition() + Vec2{300, 300});
    enemy->startMove();
    // The stroke and the buffer contact are given contents first; otherwise the checks that they
    // are emptied would pass on a field that had nothing to clear.
    GameLayer::Stroke drawn = _field->getStroke();
    drawn.active = true;
    drawn.samples = {{1, 2}};
    _field->setStroke(drawn);
    _field->setBufferContact({true, {}, {}});
    // Drops the sounds and music calls of the start of the run, so the counts of exactly one below
    // belong to the loss.
    _audioBackend->clearCalls();

    // Due half a second into the loss: the frozen field holds it until the revival.
    bool probeRan = false;
    // The action runs on the field itself, so it shows whether the field's own actions stand
    // still. It fires while this test body is running, so capturing the local flag by reference
    // holds.
    _field->runAction(engine::Sequence::create(engine::DelayTime::create(0.45f),
                                               engine::CallFunc::create([&] { probeRan = true; })));
    // Read before the loss, because playerDie() moves the ball away at once; the burst is expected
    // at the old place.
    const Vec2 lostAt = _ball->getPosition();
    _field->playerDie();
    // From here to the burst no time is advanced: everything checked is done inside playerDie()
    // and does not wait for an animation.
    EXPECT_FALSE(_field->isUpdateScheduled());
    EXPECT_TRUE(_field->getStrokeNode()->isEmpty());
    EXPECT_EQ(effectsPlayed("SE_dead.mp3"), 1);
    EXPECT_EQ(audioCalls("pauseMusic"), 1);
    EXPECT_FALSE(_ball->getIsAlive());
    EXPECT_FALSE(_ball->isVisible());
    EXPECT_EQ(_ball->getspeedP(), Vec2{});
    EXPECT_EQ(_ball->getcollisionForce(), Vec2{});
    EXPECT_EQ(_ball->getprevCollisionForce(), Vec2{});
    EXPECT_FALSE(_field->getMotionStreak()->isVisible());
    EXPECT_EQ(_field->getStroke().start, Vec2{});
    EXPECT_EQ(_field->getStroke().end, Vec2{});
    EXPECT_TRUE(_field->getStroke().samples.empty());
    EXPECT_TRUE(enemy->getPauseMovement());
    EXPECT_FALSE(_field->getInputLayer()->isTouchEnabled());
    EXPECT_EQ(_scene->getHeartsLeft(), 2);
    engine::Node* burst = _field->getChildByTag(16);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getLocalZOrder(), 16);
    EXPECT_EQ(burst->getPosition(), lostAt);

    // The shake ends with the field at rest and frozen; the burst has played and gone.
    _harness.advanceSeconds(0.5f);
    // Any offset left over from the shake would shift the whole field after the revival.
    EXPECT_EQ(_field->getPosition(), Vec2{});
    EXPECT_EQ(_field->getChildByTag(16), nullptr);
    _harness.advanceSeconds(0.5f);
    EXPECT_FALSE(probeRan);

    // The heart (1.2 s) and the fade to black (0.75 s): revived where it was placed.
    const Vec2 revivedAt = _ball->getPosition();
    // This makes 2.1 s since the loss, past the 1.95 s that the heart and the fade take together.
    _harness.advanceSeconds(1.1f);
    EXPECT_TRUE(_ball->getIsAlive());
    EXPECT_TRUE(_ball->isVisible());
    EXPECT_TRUE(_field->getMotionStreak()->isVisible());
    // Updates are scheduled again but the run is not playing, which is why the ball hangs in place
    // until a stroke is released.
    EXPECT_FALSE(_field->getRun().playing);
    EXPECT_FALSE(_field->getBufferContact().touching);
    EXPECT_TRUE(_field->isUpdateScheduled());
    EXPECT_FALSE(enemy->getPauseMovement());
    EXPECT_TRUE(_field->getInputLayer()->isTouchEnabled());
    EXPECT_GE(audioCalls("resumeMusic"), 1);
    EXPECT_TRUE(_field->getRun().path.second.empty());
    EXPECT_TRUE(_field->getRun().path.third.empty());
    _harness.advanceSeconds(0.2f);
    EXPECT_TRUE(probeRan) << "resumed";

    // It hangs there until the next finished stroke.
    _harness.advanceFrames(30);
    EXPECT_EQ(_ball->getPosition(), revivedAt);
    _harness.drag({1000, 600}, {1050, 600}, 2);
    _harness.advanceFrames(10);
    EXPECT_LT(_ball->getPositionY(), revivedAt.y);
}

TEST_F(DeathTest, WithoutACloseBestScoreTheLastHeartEndsTheRun) {
    struct Case {
        const char* what;
        long long best;
        int64_t score;
    };
    // A score of 79 against a best of 100 is 21 short, one point past the margin of 20. A best of
    // 0 counts as no best at all, although the score equals it.
    for (const Case c : {Case{"no best score", 0, 0}, Case{"more than 20 below", 100, 79}}) {
        SCOPED_TRACE(c.what);
        PrivateUserDefault::setNormalBestScore(1, c.best);
        // The previous case ended its run, so this one needs a new field. The wrapper stops the
        // test if building it fails, since a fatal failure in a helper would otherwise just return
        // from the helper.
        ASSERT_NO_FATAL_FAILURE(showNewField());
        _scene->setScore(c.score);
        loseAndRevive();
        loseAndRevive();
        EXPECT_FALSE(_scene->getIsGameOver());
        _field->playerDie();
        // At this moment the heart has gone and the choice between the offer and the end has been
        // made: tag 20 would hold the popup, hidden or not.
        _harness.advanceSeconds(1.3f);
        EXPECT_TRUE(_scene->getIsGameOver());
        EXPECT_EQ(_scene->getChildByTag(20), nullptr);
    }
}

TEST_F(DeathTest, TheOfferDeclinedEndsTheRun) {
    // From the moment it is added, hidden or shown, it takes every touch: the pause button
    // below does nothing.
    auto tapPauseButton = [this] {
        engine::Menu* pauseMenu = _scene->getPauseMenu();
        ASSERT_NE(pauseMenu, nullptr);
        // The menu must be enabled, or the tap would do nothing for a reason that has nothing to
        // do with the popup.
        ASSERT_TRUE(pauseMenu->isEnabled());
        ASSERT_FALSE(pauseMenu->getChildren().empty());
        _harness.tap(pauseMenu->convertToWorldSpace(pauseMenu->getChildren()[0]->getPosition()));
        EXPECT_EQ(_scene->getChildByTag(GameScene::kPauseLayerTag), nullptr);
        EXPECT_FALSE(_harness.director().isPaused());
    };
    // The first tap on the pause button happens inside offered(), while the popup is still
    // invisible; the second follows below with the popup on screen.
    ContinuePopup* popup = offered(tapPauseButton);
    ASSERT_NE(popup, nullptr);
    for (int tag : {0, 1, 2}) {
        engine::Node* child = popup->getChildByTag(tag);
        ASSERT_NE(child, nullptr) << tag;
        EXPECT_EQ(child->getLocalZOrder(), tag);
    }
    tapPauseButton();

    // Leaves the button sound of the press as the one to be counted.
    _audioBackend->clearCalls();
    press(popup, 0);
    EXPECT_EQ(effectsPlayed("SE_Button.mp3"), 1);
    EXPECT_EQ(_scene->getChildByTag(20), nullptr);
    EXPECT_TRUE(_scene->getIsGameOver());
    EXPECT_TRUE(_field->getRun().ended);
}

TEST_F(DeathTest, AcceptingWithoutAVideoExplainsWhyAndLeavesTheRunHalted) {
    struct Case {
        const char* what;
        bool connected, available, started;
        const char* title;
        const char* message;
    };
    // Each case gets one step further than the one before: connection, a video at hand, the start
    // of the video. The other flags are true, so the notice can be traced to the single one that
    // is false.
    for (const Case c : {
             Case{"offline", false, true, true, "インターネットに\n接続できませんでした。",
                  "接続を確認してお試しください。"},
             Case{"no video to show", true, false, true, "動画を表示できませんでした。",
                  "時間を置いて再度お試しください。"},
             Case{"the video did not start", true, true, false, "動画を表示できませんでした。",
                  "時間を置いて再度お試しください。"},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(showNewField());
        _notices.clear();
        _host.connected = c.connected;
        _host.videoAvailable = c.available;
        _host.videoStarted = c.started;
        ContinuePopup* popup = offered();
        ASSERT_NE(popup, nullptr);
        _audioBackend->clearCalls();
        press(popup, 1);
        ASSERT_EQ(_notices.size(), 1u);
        EXPECT_EQ(_notices[0].title, c.title);
        EXPECT_EQ(_notices[0].message, c.message);
        EXPECT_EQ(_scene->getChildByTag(20), nullptr);
        EXPECT_GE(audioCalls("resumeMusic"), 1);
        // The flag is set when a video does start, as the next test shows; here none did, so it
        // must stay clear.
        EXPECT_FALSE(PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false));
        // Time for a late ending or revival to show itself. Neither comes: the run is not over and
        // the ball stays lost and hidden.
        _harness.advanceSeconds(1.0f);
        EXPECT_FALSE(_scene->getIsGameOver());
        EXPECT_FALSE(_ball->getIsAlive());
        EXPECT_FALSE(_ball->isVisible());
    }
}

TEST_F(DeathTest, AWatchedVideoGivesAHeartBackAndRevivesTheBall) {
    _host.connected = _host.videoAvailable = _host.videoStarted = true;
    ContinuePopup* popup = offered();
    ASSERT_NE(popup, nullptr);
    // The lost ball already stands at its revive point, so the position read now is the one
    // expected after the video.
    const Vec2 revivePoint = _ball->getPosition();
    press(popup, 1);
    EXPECT_EQ(_host.countCalls("showVideoAdStir"), 1);
    EXPECT_TRUE(PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false));
    EXPECT_TRUE(_notices.empty());
    // Pressing yes starts the video and no more; the heart and the ball come back with the
    // completion event.
    EXPECT_FALSE(_ball->getIsAlive());

    // The host's report arrives as the event; what the host said about it does not matter.
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // The event is handled during this call, so the results are checked without advancing any
    // frames.
    events->dispatchCustomEvent("Video_Completed");
    EXPECT_EQ(_scene->getHeartsLeft(), 1);
    EXPECT_EQ(_scene->getContinuesUsed(), 1);
    EXPECT_TRUE(_ball->getIsAlive());
    EXPECT_TRUE(_ball->isVisible());
    EXPECT_EQ(_ball->getPosition(), revivePoint);
    EXPECT_FALSE(_field->getRun().playing);
    EXPECT_TRUE(_field->isUpdateScheduled());
    EXPECT_TRUE(PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false))
        << "cleared only when the application comes back to the foreground";

    // A repeated report finds no lost ball: no second heart.
    events->dispatchCustomEvent("Video_Completed");
    EXPECT_EQ(_scene->getHeartsLeft(), 1);
    EXPECT_EQ(_scene->getContinuesUsed(), 1);
    EXPECT_FALSE(_scene->getIsGameOver());
}

// A picture of the offer that the sheet lacks is named once and left out, and the offer
// still answers; with neither button there is nothing to answer, and the run ends.
TEST_F(DeathTest, AMissingPictureOfTheOfferIsLeftOutAndWithoutButtonsTheRunEnds) {
    struct Case {
        std::vector<const char*> missing;
        size_t buttons;
    };
    // The number is how many buttons remain: losing the background costs none, losing yes leaves
    // no, and losing both leaves nothing to press.
    const Case cases[] = {{{"pop_ad_bg.png"}, 2},
                          {{"pop_btn_yes.png"}, 1},
                          {{"pop_btn_yes.png", "pop_btn_no.png"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.front());
        ASSERT_NO_FATAL_FAILURE(showNewField());
        const engine::RefPtr<GameScene> keep(_scene);  // the run may end and leave
        // The frame cache is shared by the cases, and the previous one took frames out of it, so
        // the sheet is loaded again before this case removes its own.
        ASSERT_TRUE(qvtest::loadSheetWithout("main_gameimage.plist", ""));
        for (const char* frame : c.missing)
            engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
        // Starts after the scene is built and the frames are removed, so the problem count covers
        // the run and its offer but not the preparation.
        qvtest::LogCapture log;
        PrivateUserDefault::setNormalBestScore(1, 10);
        _harness.tap({300, 300});
        loseAndRevive();
        loseAndRevive();
        _field->playerDie();
        // Covers the 1.2 s heart and the 0.9 s of hiding, 2.1 s in all, so a popup that exists can
        // be tapped.
        _harness.advanceSeconds(2.5f);
        for (const char* frame : c.missing) EXPECT_TRUE(log.contains(frame));
        auto* popup = dynamic_cast<ContinuePopup*>(_scene->getChildByTag(20));
        if (c.buttons == 0) {
            EXPECT_EQ(popup, nullptr);
            EXPECT_TRUE(_scene->getIsGameOver()) << "the run ended, as on no";
            continue;
        }
        // One problem for each missing frame: a second report of the same picture, or any other
        // problem, would break the equality.
        EXPECT_EQ(log.problemCount(), c.missing.size());
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->getButtons()->getChildren().size(), c.buttons);
        // The no button comes first when both exist and is the sole child when yes is missing, so
        // the front child declines the offer in either case.
        engine::Node* no = popup->getButtons()->getChildren().front();
        _harness.tap(popup->getButtons()->convertToWorldSpace(no->getPosition()));
        EXPECT_TRUE(_scene->getIsGameOver());
    }
}

TEST_F(DeathTest, BackInPlayTheLinesAroundTheBallAreShownAndItsCourseFound) {
    // Course 1 behind the revive point, course 2 around it, course 3 ahead; buffer lines of
    // every course are refreshed, not only those of the course the ball was lost in.
    _field->setSegmentWindow(100);
    addCourseLine(4, wallPoints(-3000, -2500, 300));
    LineObject* wall1 = addCourseLine(1, wallPoints(-2400, -1500, 500));
    addCourseLine(1, wallPoints(-2400, -1500, 100));
    LineObject* wall2 = addCourseLine(2, wallPoints(-1400, 1400, 500));
    LineObject* wall2b = addCourseLine(2, wallPoints(-1400, 1400, 100));
    LineObject* wall3 = addCourseLine(3, wallPoints(1500, 2400, 500));
    LineObject* buffer1 = addBufferLine(1, wallPoints(-2400, -1500, 300));
    LineObject* buffer3 = addBufferLine(3, wallPoints(700, 900, 300));
    // The lines start out opposite to what is expected where a change is due: course 2's walls and
    // course 3's buffer line must appear, and course 1's wall, shown below, must disappear. The
    // other two must stay hidden.
    for (LineObject* l : {wall1, wall2, wall2b, buffer1, buffer3}) l->setVisible(false);
    wall1->setVisible(true);
    wall1->setisResetPosition(true);
    // Deliberately not the course around the ball: at x 0 it is within course 2, which spans -1400
    // to 1400, so the 2 expected below has to be found from the position.
    _field->setCurrentCourse(1);
    _ball->setPosition(0, 300);

    _field->updateLinesWhenRetry();
    EXPECT_EQ(_field->getCourses().current, 2);
    EXPECT_TRUE(wall2->isVisible());
    EXPECT_TRUE(wall2b->isVisible());
    EXPECT_FALSE(wall1->isVisible()) << "behind the view";
    EXPECT_FALSE(wall1->getisResetPosition());
    EXPECT_FALSE(wall3->isVisible()) << "beyond 0.65 of the view ahead";
    // Course 3 is neither the course set before the call nor the one found by it, so buffer lines
    // are chosen by distance and not by course.
    EXPECT_TRUE(buffer3->isVisible()) << "course 3's buffer line within reach";
    EXPECT_FALSE(buffer1->isVisible());
    EXPECT_TRUE(_ball->getIsAlive()) << "no death test here";
}

}  // namespace
