/*
 * Checks the bridge between the game and its native host in both directions. Outgoing calls go
 * through NativeInterface to a recording host, which notes each call with its arguments and
 * supplies the answers. Incoming callbacks become custom events on the engine's dispatcher, where
 * PostedEvents collects them. Some of these events wait for a later frame and depend on the
 * running scene, so those tests put a scene on screen and advance frames before they look at the
 * record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Native/NativeCallbacks.h"
#include "Native/NativeEvents.h"
#include "Native/NativeInterface.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using qvtest::RecordingHost;

TEST(NativeBridge, WithoutHostEveryCallGivesItsFallback) {
    // Removes any host explicitly, so the result does not depend on what ran before. The calls
    // without a return value pass simply by coming back.
    NativeInterface::setNativeHost(nullptr);
    NativeInterface::setWindowSize(568, 320);
    NativeInterface::launchTwitterWithImage("text", "result.png");
    EXPECT_FALSE(NativeInterface::getIsConnected());
    EXPECT_FALSE(NativeInterface::permissionCheckExternalStorage());
    EXPECT_FALSE(NativeInterface::requestPermissionExternalStorage());
    EXPECT_FALSE(NativeInterface::isEnableShowVideoAdStir());
    EXPECT_FALSE(NativeInterface::showVideoAdStir());
    EXPECT_EQ(NativeInterface::getIncentiveVideoAdType(), "");
}

TEST(NativeBridge, CallsReachTheHostWithTheirArguments) {
    RecordingHost host;
    // Declared after the host and therefore destroyed before it, so the installation never
    // outlasts the object it refers to.
    RecordingHost::Installed installed(host);
    NativeInterface::setWindowSize(568, 320.5f);
    NativeInterface::onSceneEnter(8);
    NativeInterface::checkShowPopUp();
    NativeInterface::rankingShowLeaderBoard(1);
    // The score is above 4294967295, the largest unsigned 32-bit value, so narrowing it anywhere
    // on the way would change the recorded text.
    NativeInterface::rankingReportScore(5'000'000'123LL, 1);
    NativeInterface::launchWebView("review");
    // The escapes are one four-byte UTF-8 character, which must arrive byte for byte.
    NativeInterface::launchTwitterWithMessage("120m \xF0\x9F\x8E\x89");
    NativeInterface::launchTwitterWithImage("msg", "result.png");
    NativeInterface::reportFlurryWithGameCount(3);
    NativeInterface::reportFlurryWithEvent("T_GAME_START");
    NativeInterface::showInterstitialAdWithCount(4);
    NativeInterface::showInterstitialAdEveryTime();
    NativeInterface::showIndicator();
    NativeInterface::hideIndicator();
    const std::vector<std::string> expected = {"setWindowSize(568,320.5)",
                                               "onSceneEnter(8)",
                                               "checkShowPopUp()",
                                               "rankingShowLeaderBoard(1)",
                                               "rankingReportScore(5000000123,1)",
                                               "launchWebView(review)",
                                               "launchTwitterWithMessage(120m \xF0\x9F\x8E\x89)",
                                               "launchTwitterWithImage(msg,result.png)",
                                               "reportFlurryWithGameCount(3)",
                                               "reportFlurryWithEvent(T_GAME_START)",
                                               "showInterstitialAdWithCount(4)",
                                               "showInterstitialAdEveryTime()",
                                               "showIndicator()",
                                               "hideIndicator()"};
    // Taking the calls also empties the record, so the count at the end of the test starts from
    // here.
    EXPECT_EQ(host.takeCalls(), expected);

    // A true answer differs from the fallback without a host, and the false round shows that the
    // first answer is not kept.
    for (bool answer : {true, false}) {
        host.connected = host.permissionHeld = host.permissionRequested = answer;
        host.videoAvailable = host.videoStarted = answer;
        EXPECT_EQ(NativeInterface::getIsConnected(), answer);
        EXPECT_EQ(NativeInterface::permissionCheckExternalStorage(), answer);
        EXPECT_EQ(NativeInterface::requestPermissionExternalStorage(), answer);
        EXPECT_EQ(NativeInterface::isEnableShowVideoAdStir(), answer);
        EXPECT_EQ(NativeInterface::showVideoAdStir(), answer);
    }
    host.videoAdType = "adstir";
    EXPECT_EQ(NativeInterface::getIncentiveVideoAdType(), "adstir");
    // Five queries in each of two rounds plus the one for the ad type make 11. The count proves
    // that the host was asked even where its answer equals the fallback.
    EXPECT_EQ(host.calls().size(), 11u);
}

/// Records the custom events the bridge posts, as "name" or "name=true/false".
class PostedEvents {
public:
    // The listeners hold this object's address, so it must stay in place for as long as events can
    // arrive.
    explicit PostedEvents(engine::EventDispatcher* dispatcher) {
        for (const char* name : {NativeInterface::kEventVideoCompleted,
                                 NativeInterface::kEventPermissionsResultExternalStorage,
                                 NativeInterface::kEventHouseAd, NativeInterface::kEventShareDeHint,
                                 NativeInterface::kEventTweetCompleted}) {
            dispatcher->addCustomEventListener(name, [this](engine::EventCustom* event) {
                std::string entry = event->getEventName();
                // Only a boolean payload adds a suffix. An event posted with no data or another
                // type shows its bare name, so comparing entries checks the payload too.
                if (event->getUserData().getType() == engine::Value::Type::Bool) {
                    entry += event->getUserData().asBool() ? "=true" : "=false";
                }
                _events.push_back(entry);
            });
        }
    }
    // Hands over the record and leaves it empty, so each check sees only the events since the
    // previous one.
    std::vector<std::string> take() { return std::exchange(_events, {}); }

private:
    std::vector<std::string> _events;
};

using Events = std::vector<std::string>;

TEST(NativeCallbacks, DeferredEventsArriveInALaterFrameAfterTheirDelay) {
    qvtest::ScenarioHarness harness;
    harness.runScene(engine::Scene::create());
    PostedEvents posted(harness.director().getEventDispatcher());

    // All four callbacks are made before any frame runs. The permission answer has no delay beyond
    // the next frame, so it overtakes the three that wait 0.1 s.
    NativeInterface::showHouseAdPopup();
    NativeInterface::videoAdCompleted(false);  // the flag does not gate the event
    NativeInterface::tweetCompleted(true);
    NativeInterface::requestPermissionsResultExternalStorage(false);
    EXPECT_EQ(posted.take(), Events{}) << "nothing inside the host's call";
    harness.advanceFrames(1);  // 1/60 s: the permission answer only
    EXPECT_EQ(posted.take(), Events{"PermissionsResultExternalStorage=false"});
    harness.advanceFrames(4);  // 5/60 s < 0.1 s
    EXPECT_EQ(posted.take(), Events{});
    // Six frames would be exactly 0.1 s, where rounding could decide. The checks therefore stand
    // on either side, at 5/60 = 0.083 s and 7/60 = 0.117 s. Events with equal delays arrive in the
    // order of the calls.
    harness.advanceFrames(2);  // 7/60 s
    EXPECT_EQ(posted.take(), (Events{"housead", "Video_Completed", "XXXXX"}));
    // Another second passes without events, so each one is posted once and does not repeat.
    harness.advanceFrames(60);
    EXPECT_EQ(posted.take(), Events{});
}

TEST(NativeCallbacks, NothingIsPostedWithoutARunningScene) {
    engine::Director::destroyInstance();
    NativeInterface::showHouseAdPopup();  // no engine at all: must not create one
    // Looks for the director without creating one, which would defeat the check.
    EXPECT_EQ(engine::Director::peekInstance(), nullptr);

    qvtest::ScenarioHarness harness;  // an engine, no scene yet
    PostedEvents posted(harness.director().getEventDispatcher());
    NativeInterface::showHouseAdPopup();
    NativeInterface::requestPermissionsResultExternalStorage(true);
    NativeInterface::videoAdCompleted(true);
    NativeInterface::tweetCompleted(true);
    // The scene comes only after the callbacks. Thirty frames are 0.5 s, well past the delay, so
    // an event kept back for a later scene would show up here.
    harness.runScene(engine::Scene::create());
    harness.advanceFrames(30);
    EXPECT_EQ(posted.take(), Events{});
}

TEST(NativeCallbacks, APendingEventGoesWithAReplacedScene) {
    qvtest::ScenarioHarness harness;
    harness.runScene(engine::Scene::create());
    PostedEvents posted(harness.director().getEventDispatcher());
    NativeInterface::videoAdCompleted(true);
    // Two frames are about 0.033 s, so the event is still pending when its scene is replaced.
    harness.advanceFrames(2);
    harness.runScene(engine::Scene::create());  // replaced at the next frame
    harness.advanceFrames(30);
    EXPECT_EQ(posted.take(), Events{});
}

// Unlike the video callback, whose flag does not hold back its event, these two post only when the
// flag is true.
TEST(NativeCallbacks, QuotaCallbacksLogAndPostOnlyWhenDone) {
    qvtest::ScenarioHarness harness;
    harness.runScene(engine::Scene::create());
    PostedEvents posted(harness.director().getEventDispatcher());
    qvtest::LogCapture log;

    NativeInterface::hintNormCompleted(false);
    NativeInterface::tweetCompleted(false);
    // Half a second outlasts the 0.1 s delay, so an empty record means nothing was scheduled, not
    // that it is still on its way.
    harness.advanceFrames(30);
    EXPECT_EQ(posted.take(), Events{});
    EXPECT_TRUE(log.contains("ヒントを得るためのノルマをこなしていない"));
    EXPECT_TRUE(log.contains("ツイートのノルマをこなしていない"));

    NativeInterface::hintNormCompleted(true);
    // No frame has run since the call: this event is dispatched inside it, unlike the deferred
    // ones.
    EXPECT_EQ(posted.take(), Events{"ShareDeHint"}) << "posted at once";
    EXPECT_TRUE(log.contains("ヒントを得るためのノルマ達成"));
    // Covers everything logged since the capture began, so a line from another source would fail
    // the test too.
    for (const auto& line : log.lines()) EXPECT_EQ(line.tag, "NativeInterface") << line.message;
}

}  // namespace
