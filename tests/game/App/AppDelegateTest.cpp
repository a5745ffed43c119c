/*
 * Launches the game on a simulated frame and checks what it sets up, how it takes a trip to the
 * background and back, and how one screen leads to the next. The launch tests start the game
 * themselves, so that settings, coins or files can be prepared first; the lifecycle tests begin
 * with a game already launched. A trip is made by calling applicationDidEnterBackground and then
 * applicationWillEnterForeground, with the director, the audio record and the stored settings read
 * in between or afterwards. The managers are reached as singletons, so a change a test makes there
 * is seen by the whole game.
 */
#include "App/AppDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/SceneFlow.h"
#include "Game/GameScene.h"
#include "Scenes/ClearLayer.h"
#include "Scenes/LoadingLayer.h"
#include "Scenes/TitleLayer.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/DiskFileSource.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsFile.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "tests/game/App/AppFixture.h"
#include "tests/game/support/OverlayFileSource.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"

namespace {

using Strings = std::vector<std::string>;

// The tests find the pause menu among the play scene's direct children by this tag, so it must
// match the one the game gives that layer.
constexpr int kPauseLayerTag = 304;

/// Launches the game on a headless frame of `frame` pixels.
class LaunchTest : public qvtest::AppFixture {
protected:
    // The test framework builds fixtures without arguments, so the launch tests run on the default
    // landscape frame.
    explicit LaunchTest(engine::Size frame = {1136, 640}) : AppFixture(frame) {}
    // The app is only constructed here. Launching is left to the test, because some need to change
    // the settings or the file source before it.
    AppDelegate _app;
};

TEST(ScreenGeometryTest, PortraitOnlyWhenStrictlyNarrowerThanTall) {
    struct Case {
        engine::Size frame;
        engine::Size design;
        float visibleWidth;
    };
    // The height always fills the design height, and the visible width follows from that scale.
    // For 960 x 640 the scale is 640 / 320 = 2 and the width 960 / 2 = 480; for 2400 x 1080 it is
    // 3.375 and about 711. The pair 800 x 800 and 799 x 800 marks the border: one pixel less in
    // width turns the design to portrait.
    const Case cases[] = {
        {{1136, 640}, {568, 320}, 568},
        {{960, 640}, {568, 320}, 480},
        {{800, 800}, {568, 320}, 320},  // square counts as landscape
        {{640, 1136}, {320, 480}, 640.0f / (1136.0f / 480.0f)},
        {{799, 800}, {320, 480}, 799.0f / (800.0f / 480.0f)},
        {{2400, 1080}, {568, 320}, 2400.0f / (1080.0f / 320.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        // The frame size is given when the harness is built, so each case needs a harness of its
        // own, with settings of its own.
        qvtest::ScenarioHarness harness(c.frame);
        qvtest::SettingsSandbox settings;
        engine::Director& director = harness.director();
        // Both values are set to something other than what is expected below, so the checks prove
        // that the launch itself changed them.
        director.setDisplayStats(true);
        director.setAnimationInterval(1.0 / 30.0);
        {
            // The app lives in an inner block, so it is gone before the frame cache is destroyed.
            AppDelegate app;
            ASSERT_TRUE(app.applicationDidFinishLaunching());
            EXPECT_EQ(director.getDesignResolutionSize(), c.design);
            EXPECT_EQ(director.getResolutionPolicy(), engine::ResolutionPolicy::FixedHeight);
            EXPECT_FLOAT_EQ(director.getContentScaleFactor(), 2.0f);
            EXPECT_FLOAT_EQ(director.getVisibleSize().height, c.design.height);
            // The expected widths are quotients that need not be exact in floating point, hence a
            // tolerance.
            EXPECT_NEAR(director.getVisibleSize().width, c.visibleWidth, 1e-3f);
            EXPECT_FALSE(director.isDisplayStats());
            EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
        }
        // Sheets loaded for one case must not still be there when the next one launches.
        engine::SpriteFrameCache::destroyInstance();
    }
}

TEST_F(LaunchTest, SetsUpPathsMusicSheetsAndHostThenRunsTheTitle) {
    qvtest::LogCapture log;
    ASSERT_TRUE(_app.applicationDidFinishLaunching());

    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
              (Strings{"particle", "images", "data", "fonts", "sounds"}));
    // Music is prepared at launch but no effect is, as the zero below confirms.
    EXPECT_EQ(audioFiles("preloadMusic"),
              (Strings{"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"}));
    EXPECT_EQ(audioCount("preloadEffect"), 0);

    // One frame of each sheet stands for the sheet.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* frame : {"loading_btn_ok.png", "title_back.png", "ad_pop.png", "help_bg.png",
                              "gacha_btn_close.png"}) {
        EXPECT_NE(frames->findSpriteFrame(frame), nullptr) << frame;
    }

    const engine::Size window = _harness.director().getWinSize();
    EXPECT_FLOAT_EQ(window.width, 568);
    EXPECT_FLOAT_EQ(window.height, 320);
    // Calling front() on an empty list is undefined, so the test stops here if the host was never
    // called.
    ASSERT_FALSE(_host.calls().empty());
    // The host learns the window size before anything else, in design units and not in frame
    // pixels.
    EXPECT_EQ(_host.calls().front(), "setWindowSize(568,320)");
    EXPECT_TRUE(log.contains("windowSize 568.000000 x 320.000000"));

    // The first scene runs at once, without a transition, and reports its first visit.
    EXPECT_NE(dynamic_cast<TitleLayer*>(_harness.director().getRunningScene()), nullptr);
    EXPECT_EQ(_host.countCalls("onSceneEnter"), 1);
    // The scene report is the last call to the host, so the size at the front and this at the back
    // frame the launch.
    EXPECT_EQ(_host.calls().back(), "onSceneEnter(1)");
    EXPECT_EQ(log.problemCount(), 0u);
}

// One picture missing from a sheet (here the gacha button's badge, due with 20 coins) is
// named once and the title shows without it: the launch goes on.
TEST_F(LaunchTest, ASheetLackingAFrameStillLaunchesTheTitle) {
    auto source = std::make_unique<qvtest::OverlayFileSource>();
    std::vector<uint8_t> sheet;
    std::string reason;
    // The real sheet is read from disk and edited, so that everything but the one frame stays as
    // the game ships it. The path is relative, so the test depends on the folder it is run from.
    ASSERT_TRUE(engine::DiskFileSource().readAll("Resources/images/title_gameimage.plist",
                                                 engine::FileSource::kAnySize, sheet, reason))
        << reason;
    source->files["images/title_gameimage.plist"] =
        qvtest::sheetTextWithout(std::string(sheet.begin(), sheet.end()), "title_icon_alert.png");
    // The file utilities take over the source, so it must not be used through this pointer
    // afterwards.
    engine::FileUtils::getInstance()->setFileSource(std::move(source));
    // With 20 coins the badge is due, so its absence below can be put down to the missing frame
    // and not to a lack of coins.
    GameManager::getInstance()->setTotalCoins(20);

    qvtest::LogCapture log;
    const bool launched = _app.applicationDidFinishLaunching();
    // The source is put back before the first assertion on the result, because a failing ASSERT
    // leaves the test at once and would leave the changed sheet in place.
    engine::FileUtils::getInstance()->setFileSource(nullptr);
    ASSERT_TRUE(launched);
    auto* title = dynamic_cast<TitleLayer*>(_harness.director().getRunningScene());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getGachaAlert(), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->findSpriteFrame("title_icon_coin.png"),
              nullptr)
        << "the rest of the sheet loaded";
    // One missing picture must give one message, not one for each place that asks for it.
    EXPECT_EQ(log.problemCount(), 1u);
    EXPECT_TRUE(log.contains("title_icon_alert.png"));
}

// "isPause" is stored while the game is away at a rewarded video; a session that ended
// there leaves it set. No video runs at launch, so it is cleared, and the first trip away
// from the next run opens the pause menu.
TEST_F(LaunchTest, AnIsPauseLeftFromAnEarlierSessionIsClearedAtLaunch) {
    // The flag is stored before the restart and the launch, so the launch meets it as something
    // left over.
    PrivateUserDefault::setValue(PrivateUserDefault::kIsPause, true);
    _settings.restart();
    ASSERT_TRUE(_app.applicationDidFinishLaunching());
    EXPECT_FALSE(_settings.storedBool(PrivateUserDefault::kIsPause, true));

    GameScene* play = GameScene::createWithGameMode(GameMode::Normal);
    ASSERT_NE(play, nullptr);
    _harness.runScene(play);
    _harness.advanceFrames(2);
    // The pause menu opens only for a run that has started, so without this call the trip would
    // leave no menu to find.
    play->gameStart();
    _app.applicationDidEnterBackground();
    // The menu is looked for before the return, so it has to be opened on the way out.
    EXPECT_NE(play->getChildByTag(kPauseLayerTag), nullptr);
    _app.applicationWillEnterForeground();
    // Coming back does not resume the game while the pause menu is open. With the old flag still
    // set, the trip would have been taken for one to the video and the run would have gone on.
    EXPECT_TRUE(_harness.director().isPaused());
}

/// A launched game with a play scene in front, as the loading screen leaves it.
class LifecycleTest : public LaunchTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(_app.applicationDidFinishLaunching());
        _harness.advanceFrames(1);
    }
    /// The last screen-code call made to the host, or "".
    std::string lastScreenCall() const {
        // The calls are searched from the newest to the oldest. Comparing from position 0 makes
        // rfind a test for the prefix, so other host calls are passed over.
        for (auto call = _host.calls().rbegin(); call != _host.calls().rend(); ++call)
            if (call->rfind("onSceneEnter(", 0) == 0) return *call;
        return "";
    }
    // Puts a new play scene in front but does not start the run; callers do that with gameStart
    // when they need it. EXPECT is used because an ASSERT cannot stand in a function that returns
    // a value.
    GameScene* enterPlayScene() {
        GameScene* play = GameScene::createWithGameMode(GameMode::Normal);
        EXPECT_NE(play, nullptr);
        _harness.runScene(play);
        _harness.advanceFrames(2);
        EXPECT_EQ(_harness.director().getRunningScene(), play);
        return play;
    }
    // Counting, instead of looking for one child by its tag, also shows a second menu lying over
    // the first.
    int pauseLayers(const engine::Scene* scene) const {
        int count = 0;
        for (const engine::Node* child : scene->getChildren())
            count += child->getTag() == kPauseLayerTag ? 1 : 0;
        return count;
    }
    /// A round trip to the background and back with music and an effect playing.
    struct Trip {
        bool pauseMenuShown = false;
        bool pausedWhileAway = false;
        bool animatingWhileAway = true;
        bool pausedAfter = false;
        bool animatingAfter = false;
        bool musicPlayingAfter = false;
        bool isPauseAfter = false;
    };
    // Leaves and comes back, noting the state at both ends. The readings while away are taken
    // straight after leaving, since the return changes them again.
    Trip roundTrip() {
        // Music has to be playing before the trip, or there would be nothing to pause and resume.
        SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3");
        Trip trip;
        engine::Director& director = _harness.director();
        _app.applicationDidEnterBackground();
        trip.pausedWhileAway = director.isPaused();
        trip.animatingWhileAway = director.isAnimating();
        // Exactly one menu counts as shown, so a doubled menu would read as false here.
        trip.pauseMenuShown = pauseLayers(director.getRunningScene()) == 1;
        _harness.advanceFrames(1);
        _app.applicationWillEnterForeground();
        // One frame after the return lets the game settle before the final state is read.
        _harness.advanceFrames(1);
        trip.pausedAfter = director.isPaused();
        trip.animatingAfter = director.isAnimating();
        trip.musicPlayingAfter = audio().isBackgroundMusicPlaying();
        trip.isPauseAfter = _settings.storedBool(PrivateUserDefault::kIsPause, false);
        return trip;
    }
};

TEST_F(LifecycleTest, OutsideARunningRunTheTripPausesAndResumesEverything) {
    struct Case {
        const char* where;
        bool playScene, started, over;
    };
    // The cases share one launched game. The title comes first because the other two put a play
    // scene in its place.
    const Case cases[] = {{"title", false, false, false},
                          {"before the first tap", true, false, false},
                          {"after the run is over", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.playScene) {
            GameScene* play = enterPlayScene();
            // Starting and ending are set apart so that a run can be not yet begun, or begun and
            // over. In neither state may a pause menu open.
            if (c.started) play->gameStart();
            if (c.over) play->setIsGameOver(true);
        }
        const Trip trip = roundTrip();
        EXPECT_FALSE(trip.pauseMenuShown);
        EXPECT_TRUE(trip.pausedWhileAway);
        EXPECT_FALSE(trip.animatingWhileAway);
        EXPECT_FALSE(trip.pausedAfter);
        EXPECT_TRUE(trip.animatingAfter);
        EXPECT_TRUE(trip.musicPlayingAfter);
        EXPECT_FALSE(trip.isPauseAfter);
        // The record of audio calls is shared by the cases, so at least one call is asked for and
        // not an exact number.
        EXPECT_GE(audioCount("resumeMusic"), 1);
    }
}

TEST_F(LifecycleTest, DuringARunTheTripOpensOnePauseMenuAndKeepsTheRunFrozen) {
    GameScene* play = enterPlayScene();
    play->gameStart();
    _harness.advanceFrames(1);
    // The second trip starts with the pause menu already open. It must find that menu and not add
    // another.
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE(trip);
        const Trip result = roundTrip();
        EXPECT_TRUE(result.pauseMenuShown);  // only ever one
        EXPECT_TRUE(result.pausedWhileAway);
        EXPECT_TRUE(result.pausedAfter);
        // Paused but animating: frames are drawn again so that the pause menu can be seen, while
        // the run behind it stands still.
        EXPECT_TRUE(result.animatingAfter);
        EXPECT_FALSE(result.musicPlayingAfter);
        EXPECT_FALSE(result.isPauseAfter);
    }
    EXPECT_EQ(pauseLayers(play), 1);
    // Neither trip may ask for the music, not even for a moment; the player is still in the pause
    // menu.
    EXPECT_EQ(audioCount("resumeMusic"), 0);
    // Frozen behind the menu: a second passes and no action or update runs.
    const int64_t score = play->getScore();
    _harness.advanceSeconds(1.0f);
    EXPECT_EQ(play->getScore(), score);
    EXPECT_TRUE(_harness.director().isPaused());
}

TEST_F(LifecycleTest, BackFromTheRewardedVideoTheRunGoesOnWithoutAPauseMenu) {
    GameScene* play = enterPlayScene();
    play->gameStart();
    // This flag marks the trip as one to the video. It is set after the run has started, and it is
    // the only difference from the trip that opens the pause menu.
    PrivateUserDefault::setValue(PrivateUserDefault::kIsPause, true);
    const Trip trip = roundTrip();
    EXPECT_FALSE(trip.pauseMenuShown);
    EXPECT_TRUE(trip.pausedWhileAway);
    EXPECT_FALSE(trip.pausedAfter);
    EXPECT_TRUE(trip.animatingAfter);
    EXPECT_TRUE(trip.musicPlayingAfter);
    // Left set, the flag would also keep the pause menu away on the next ordinary trip.
    EXPECT_FALSE(trip.isPauseAfter);  // cleared on the way back
    EXPECT_EQ(pauseLayers(play), 0);
}

// Without a pause menu to leave it by (its pictures missing), a trip away must not leave
// the run frozen for good: it goes on when the game comes back.
TEST_F(LifecycleTest, WithoutAPauseMenuTheRunGoesOnAfterATripAway) {
    GameScene* play = enterPlayScene();
    play->gameStart();
    // The pause menu cannot be built without these two button pictures, so removing them from the
    // cache makes opening it fail in a run that would otherwise get it.
    for (const char* frame : {"pause_btn_title.png", "pause_btn_back.png"})
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
    const Trip trip = roundTrip();
    EXPECT_FALSE(trip.pauseMenuShown);
    EXPECT_TRUE(trip.pausedWhileAway);
    // Nobody could leave the pause without a menu, so the return itself has to end it.
    EXPECT_FALSE(trip.pausedAfter);
    EXPECT_TRUE(trip.musicPlayingAfter);
}

TEST_F(LifecycleTest, ACoinSavesOffTheFrameAndTheTripToTheBackgroundWaitsForIt) {
    GameManager* game = GameManager::getInstance();
    const int coins = game->getTotalCoin();
    // Another writer holds the settings folder: no save can reach the disk for now.
    auto lock = std::make_unique<engine::SettingsFolderLock>(_settings.path());
    ASSERT_TRUE(lock->isHeld());
    // The coin is added by an action, so it is taken in the middle of a frame, as during play.
    _harness.director().getRunningScene()->runAction(
        engine::CallFunc::create([game, coins] { game->setTotalCoins(coins + 1); }));
    _harness.advanceFrames(1);
    EXPECT_EQ(game->getTotalCoin(), coins + 1) << "the coin was taken in that frame";
    // Memory already has the new total while the file does not. If the frame had waited for the
    // held lock here, it would have stood still.
    EXPECT_EQ(_settings.onDiskNow().count(GameManager::kTotalCoinsKey), 0u)
        << "the frame did not write the file itself";
    // The sound switches are written without a flush of their own.
    SoundManager::getInstance()->setSoundEnable(false);

    // The lock is let go from a second thread after 100 ms, because this one will be waiting
    // inside the call below. The main thread leaves the lock alone from here until the join.
    std::thread releaser([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lock.reset();
    });
    _app.applicationDidEnterBackground();
    // The file is read before the join. The coin can be there only if entering the background
    // waited for the lock and then for the save.
    const engine::SettingEntries onDisk = _settings.onDiskNow();  // no waiting of its own
    releaser.join();
    // A missing key gives -1, so the failure shows a plain wrong number where at() would throw.
    EXPECT_EQ(onDisk.count(GameManager::kTotalCoinsKey)
                  ? std::get<int>(onDisk.at(GameManager::kTotalCoinsKey))
                  : -1,
              coins + 1);
    // The stored value is the reverse of the switch: turning the sound off writes true.
    EXPECT_TRUE(onDisk.count(SoundManager::kSoundStateKey) &&
                std::get<bool>(onDisk.at(SoundManager::kSoundStateKey)));
    _app.applicationWillEnterForeground();
    // The sound is turned back on, because the manager is shared and the switch would otherwise
    // stay off.
    SoundManager::getInstance()->setSoundEnable(true);
}

TEST_F(LifecycleTest, ARunLeavesForTheTitleFromThePauseMenuAndForTheResultAtItsEnd) {
    struct Case {
        const char* how;
        void (*leave)(GameScene*);
        float fadeSeconds;
        bool toTitle;
        const char* screenCall;
    };
    const Case cases[] = {
        // Counted as a visit right after a run (the first two visits would report 1 anyway).
        {"pause menu's title choice", [](GameScene* play) { play->titleTouched(); }, 0.8f, true,
         "onSceneEnter(1)"},
        {"end of the run", [](GameScene* play) { play->gameEnd(false); }, 0.5f + 0.3f, false,
         "onSceneEnter(2)"},
    };
    // Both ways out are tried in the same launched game, so the second run begins from the title
    // the first one led to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameScene* play = enterPlayScene();
        play->gameStart();
        _harness.advanceFrames(1);
        c.leave(play);
        // The extra 0.2 seconds let the new scene take over once the fade is done: 0.8 + 0.2 is
        // one second in both cases.
        _harness.advanceSeconds(c.fadeSeconds + 0.2f);
        engine::Scene* next = _harness.director().getRunningScene();
        if (c.toTitle) {
            EXPECT_NE(dynamic_cast<TitleLayer*>(next), nullptr);
        } else {
            ASSERT_NE(next, nullptr);
            // The title is itself the running scene, but the result is a layer inside one, so it
            // has to be found by its tag.
            EXPECT_NE(dynamic_cast<ClearLayer*>(next->getChildByTag(ClearLayer::kResultNodeTag)),
                      nullptr);
        }
        EXPECT_EQ(lastScreenCall(), c.screenCall);
        EXPECT_FALSE(_settings.storedBool(PrivateUserDefault::kIsEnding, false));
    }
}

TEST_F(LifecycleTest, TheTitlesStartButtonLeadsThroughTheLoadingScreenIntoARun) {
    auto* title = dynamic_cast<TitleLayer*>(_harness.director().getRunningScene());
    ASSERT_NE(title, nullptr);
    _harness.advanceSeconds(1.0f);
    auto* mainMenu = dynamic_cast<engine::Menu*>(title->getChildByTag(TitleLayer::kTagMainMenu));
    ASSERT_NE(mainMenu, nullptr);
    // front() below needs at least one button in the menu.
    ASSERT_FALSE(mainMenu->getChildren().empty());
    _harness.tap(centreOf(mainMenu->getChildren().front()));  // start

    // The loading screen is no scene of its own but a child laid over the title, so the title is
    // still the place to look for it.
    auto* loading = dynamic_cast<LoadingLayer*>(title->getChildByTag(28));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), 28);
    EXPECT_EQ(lastScreenCall(), "onSceneEnter(8)");
    _harness.advanceSeconds(2.5f);
    // The button must be enabled by now: a tap on a disabled item is ignored, and the run would
    // never start.
    ASSERT_TRUE(loading->getOkButton()->isEnabled());
    _harness.tap(centreOf(loading->getOkButton()));
    // The change to the play scene takes time, so it is given a second before the running scene is
    // looked at.
    _harness.advanceSeconds(1.0f);
    auto* play = dynamic_cast<GameScene*>(_harness.director().getRunningScene());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getGameMode(), GameMode::Normal);
}

}  // namespace
