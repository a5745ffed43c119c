/*
 * Exercises the desktop host's services from the outside: links, logged requests, the rewarded
 * video and the permission answer. Where a link would be opened, most tests give DesktopHost a
 * function that takes the browser's place, while two call openInBrowser itself under a changed
 * PATH. The video and permission tests run frames through a ScenarioHarness, because their answers
 * arrive later as custom events on the director's dispatcher. PATH, the native host, the audio
 * backend and the sprite frame cache are shared by the whole process, so a test that changes them
 * restores or clears them before it ends.
 */
#include "platform/desktop/host/DesktopHost.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/AppDelegate.h"
#include "Game/ContinuePopup.h"
#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "platform/desktop/host/VideoOverlay.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/game/support/TouchProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::DesktopHost;

// Letters, digits and - . _ ~ pass unchanged; other bytes become % and two uppercase hex digits.
// The encoding works on bytes, so the four-byte UTF-8 character gives four escapes. A space
// becomes %20, and a literal plus must become %2B.
TEST(DesktopHost, PercentEncodingKeepsOnlyUnreservedBytes) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Score-1.5_~", "Score-1.5_~"},
        {"a b&c=d?e#f/g+h%", "a%20b%26c%3Dd%3Fe%23f%2Fg%2Bh%25"},
        {"120m \xF0\x9F\x8E\x89", "120m%20%F0%9F%8E%89"},
        {"'$(rm -rf x)';\n", "%27%24%28rm%20-rf%20x%29%27%3B%0A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::percentEncode(c.text), c.encoded) << c.text;
}

/// Reads `path` once it exists (the opener runs in a detached process); "" after 5 s.
std::string waitForFile(const std::filesystem::path& path) {
    // 500 tries with 10 ms between them make up the 5 s.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::stringstream text;
        // An empty file counts as not there yet: the shell creates the target of a redirection
        // before printf writes to it.
        if (in && (text << in.rdbuf()) && !text.str().empty()) return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The link reaches xdg-open as one argument, byte for byte, and no shell ever sees it.
TEST(DesktopHost, BrowserGetsTheLinkAsOneArgumentWithoutAShell) {
    const qvtest::TempDir scratch;
    const std::filesystem::path dir = scratch.path();
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    const std::filesystem::path received = dir / "received";
    {
        // The block closes the script before it is run. Its text must be flushed by then, and
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // The script writes its first argument, a bar and the number of arguments. A link that was
        // split into words would change the part after the bar, which must be 1.
        script << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > \"" << received.string() << "\"\n";
    }
    chmod((dir / "xdg-open").c_str(), 0755);
    // getenv returns null when PATH is unset, and a std::string must not be built from null.
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // PATH holds nothing but the scratch folder, so this xdg-open is found and not an installed
    // one. The script still starts because it names /bin/sh by its full path.
    setenv("PATH", dir.c_str(), 1);

    const std::string url = "https://example.org/?a=1&b='$(touch pwned)' ;x";
    const bool opened = desktop::openInBrowser(url);
    const std::string seen = waitForFile(received);
    setenv("PATH", savedPath.c_str(), 1);

    EXPECT_TRUE(opened);
    EXPECT_EQ(seen, url + "|1");
    // A shell that expanded the $(...) in the link would have created this file in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(DesktopHost, MissingBrowserIsReportedNotFatal) {
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "no-such-dir-for-this-test", 1);
    qvtest::LogCapture log;
    EXPECT_FALSE(desktop::openInBrowser("https://example.org/"));
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(log.contains("xdg-open is not installed"));
}

TEST(DesktopHost, ReviewAndShareOpenWebLinks) {
    std::vector<std::string> opened;
    // Links are collected in the order of the calls, and answering true makes each one count as
    // opened.
    DesktopHost host([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    qvtest::LogCapture log;
    host.launchWebView("review");
    host.launchWebView("housead");
    // An unknown key opens nothing and leaves a log line instead, which is why five calls give
    // four links.
    host.launchWebView("no such page");
    host.launchTwitterWithMessage("I flew 120m! #Quindlevarsol");
    host.launchTwitterWithImage("shot & score", "result.png");
    const std::vector<std::string> expected = {
        DesktopHost::kReviewUrl, DesktopHost::kHouseAdUrl,
        std::string(DesktopHost::kTweetUrl) + "I%20flew%20120m%21%20%23Quindlevarsol",
        std::string(DesktopHost::kTweetUrl) + "shot%20%26%20score"};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(log.contains("no page for key \"no such page\""));
    // The tweet link carries the text alone; the image's name turns up in the log.
    EXPECT_TRUE(log.contains("result.png"));
}

TEST(DesktopHost, ServicesAreAvailableAndRequestsAreLoggedOneLineEach) {
    DesktopHost host([](const std::string&) { return true; });
    EXPECT_TRUE(host.getIsConnected());
    EXPECT_TRUE(host.permissionCheckExternalStorage());
    EXPECT_TRUE(host.isEnableShowVideoAdStir());

    // Capture starts after the three availability questions, so the six lines counted below belong
    // to the six requests.
    qvtest::LogCapture log;
    host.onSceneEnter(2);
    host.reportFlurryWithEvent("T_GAME_START");
    host.reportFlurryWithGameCount(7);
    host.showInterstitialAdWithCount(7);
    host.showInterstitialAdEveryTime();
    // The score does not fit in 32 bits: cut down to them, 5000000123 would be logged as
    // 705032827.
    host.rankingReportScore(5'000'000'123LL, 1);
    ASSERT_EQ(log.lines().size(), 6u);
    EXPECT_TRUE(log.contains("screen 2 (result)"));
    EXPECT_TRUE(log.contains("analytics: event T_GAME_START"));
    EXPECT_TRUE(log.contains("analytics: game count 7"));
    EXPECT_TRUE(log.contains("report score 5000000123 to board 1"));
    EXPECT_EQ(log.problemCount(), 0u);
}

/// Counts the events of `name` the dispatcher delivers.
struct EventCounter {
    // The listener keeps a pointer to this counter, so a counter must not be copied or moved and
    // must live as long as events can be delivered.
    EventCounter(engine::EventDispatcher* dispatcher, const char* name) {
        dispatcher->addCustomEventListener(name, [this](engine::EventCustom*) { ++count; });
    }
    int count = 0;
};

using qvtest::TouchProbe;

/// The overlay of the video playing in `scene`, or null.
desktop::VideoOverlay* videoIn(const engine::Scene* scene) {
    // Only direct children are searched, so an overlay placed deeper in the tree would not be
    // found.
    for (engine::Node* child : scene->getChildren())
        if (auto* overlay = dynamic_cast<desktop::VideoOverlay*>(child)) return overlay;
    return nullptr;
}

TEST(DesktopHost, RewardedVideoSaysWhatItIsCountsDownBlocksTouchesThenCompletes) {
    qvtest::ScenarioHarness harness;
    engine::FileUtils::getInstance()->setResourceRoot("Resources");
    engine::FileUtils::getInstance()->setSearchPaths({"fonts"});
    DesktopHost host([](const std::string&) { return true; });
    EXPECT_FALSE(host.showVideoAdStir()) << "no running scene yet";

    harness.runScene(engine::Scene::create());
    // The probe claims every touch that gets to it, so its count tells whether the overlay let one
    // through.
    auto* probe = TouchProbe::create();
    harness.scene()->addChild(probe);
    EventCounter completed(harness.director().getEventDispatcher(),
                           NativeInterface::kEventVideoCompleted);

    ASSERT_TRUE(host.showVideoAdStir());
    EXPECT_FALSE(host.showVideoAdStir()) << "one video at a time";
    desktop::VideoOverlay* video = videoIn(harness.scene());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->getCaption(), nullptr);
    EXPECT_EQ(video->getCaption()->getString(), "Video ad (stand-in)");
    EXPECT_EQ(video->getCaption()->getFontFile(), "DozerTwo.ttf");
    ASSERT_NE(video->getCountdown(), nullptr);
    EXPECT_EQ(video->getCountdown()->getString(), "3");
    harness.tap({100, 100});
    EXPECT_EQ(probe->touches, 0) << "the video covers the game";

    harness.advanceSeconds(1.5f);
    EXPECT_EQ(video->getCountdown()->getString(), "2");
    harness.advanceSeconds(1.0f);
    EXPECT_EQ(video->getCountdown()->getString(), "1");
    // The steps so far add up to 2.5 s, so this one stops 0.1 s before the video's end. The next
    // 0.3 s cover that rest and the 0.1 s delay, with 0.1 s to spare.
    harness.advanceSeconds(DesktopHost::kVideoSeconds - 0.1f - 2.5f);
    EXPECT_EQ(completed.count, 0);
    harness.advanceSeconds(0.3f);  // the video ends, then the callback's 0.1 s delay
    EXPECT_EQ(completed.count, 1);
    // The same spot is tapped as during the video, so the one touch counted shows that the overlay
    // no longer takes it.
    harness.tap({100, 100});
    EXPECT_EQ(probe->touches, 1) << "touches reach the game again";
    EXPECT_TRUE(host.showVideoAdStir()) << "a second video can start";
}

// A phone sends the game to the background for the video and back when it ends; the
// desktop must end its video the same way, or "isPause" stays set and the next trip away
// in that run opens no pause menu.
TEST(DesktopHost, TheVideosEndBringsTheGameBackSoTheNextTripAwayPauses) {
    qvtest::ScenarioHarness harness({1136, 640});
    qvtest::SettingsSandbox settings;
    engine::FileUtils::getInstance()->setResourceRoot("Resources");
    engine::AudioPlayer::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
    DesktopHost host([](const std::string&) { return true; });
    // The game reaches the host through this pointer. The host is therefore declared outside the
    // block below and the pointer is cleared before the host is destroyed.
    NativeInterface::setNativeHost(&host);
    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        PrivateUserDefault::setNormalBestScore(1, 10);  // within reach: a continue is offered
        auto* play = GameScene::createWithGameMode(GameMode::Normal);
        ASSERT_NE(play, nullptr);
        harness.runScene(play);
        harness.advanceFrames(2);
        harness.tap({300, 300});  // the first release starts the run
        ASSERT_TRUE(play->getIsGameStart());
        // Each lost ball gets 2.3 s to play out before the next. The popup is looked up only after
        // the third.
        for (int heart = 0; heart < 3; ++heart) {
            play->getGameLayer()->playerDie();
            harness.advanceSeconds(2.3f);
        }
        auto* popup =
            dynamic_cast<ContinuePopup*>(play->getChildByTag(GameScene::kContinuePopupTag));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        // The second button accepts the offer. Its position is relative to the menu, so it is
        // converted to world space before the tap.
        engine::Node* yes = popup->getButtons()->getChildren().at(1);
        harness.tap(popup->getButtons()->convertToWorldSpace(yes->getPosition()));
        ASSERT_NE(videoIn(play), nullptr);
        // The second argument here and in the check after the video is the opposite of the
        // expected value, so a lookup that merely handed it back would fail.
        EXPECT_TRUE(settings.storedBool(PrivateUserDefault::kIsPause, false));
        harness.advanceSeconds(DesktopHost::kVideoSeconds + 0.3f);
        EXPECT_EQ(videoIn(play), nullptr);
        EXPECT_FALSE(settings.storedBool(PrivateUserDefault::kIsPause, true));
        EXPECT_FALSE(harness.director().isPaused());
        // No pause menu may be open yet, or finding one after the next trip to the background
        // would prove nothing.
        EXPECT_EQ(play->getChildByTag(GameScene::kPauseLayerTag), nullptr);
        EXPECT_EQ(play->getContinuesUsed(), 1) << "the reward came";

        app.applicationDidEnterBackground();
        EXPECT_NE(play->getChildByTag(GameScene::kPauseLayerTag), nullptr);
        // Returning to the foreground must not resume the game while the pause menu is open,
        // unlike the return after the video.
        app.applicationWillEnterForeground();
        EXPECT_TRUE(harness.director().isPaused()) << "frozen behind the pause menu";
        // The play scene is replaced and a frame run while the app and the host still exist.
        // `play` and `popup` are plain pointers and must not be used from here on.
        harness.runScene(engine::Scene::create());
        harness.advanceFrames(1);
    }
    // Later tests in this process must not find a pointer to this test's host, its audio backend
    // or its cached frames.
    NativeInterface::setNativeHost(nullptr);
    engine::AudioPlayer::getInstance()->setBackend(nullptr);
    engine::SpriteFrameCache::destroyInstance();
}

TEST(DesktopHost, PermissionRequestIsAnsweredThroughTheCallback) {
    qvtest::ScenarioHarness harness;
    harness.runScene(engine::Scene::create());
    std::vector<bool> answers;
    harness.director().getEventDispatcher()->addCustomEventListener(
        NativeInterface::kEventPermissionsResultExternalStorage,
        [&answers](engine::EventCustom* event) {
            answers.push_back(event->getUserData().asBool());
        });
    DesktopHost host([](const std::string&) { return true; });
    // True says that the request was taken, not that permission was given: the grant is the Bool
    // carried by the event, which arrives within two frames.
    EXPECT_TRUE(host.requestPermissionExternalStorage());
    EXPECT_TRUE(answers.empty()) << "the answer comes later";
    harness.advanceFrames(2);
    // Comparing whole vectors also fails when the answer arrives twice.
    EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
