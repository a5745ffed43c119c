/*
 * Answers the game's bridge calls on a desktop: many only write a log line, some return a fixed
 * value, and others open a link through _openUrl or call back into the game through
 * NativeInterface. The rewarded video takes the longest path. showVideoAdStir puts a VideoOverlay
 * into the running scene and returns at once; when the overlay's time is up, its callback first
 * makes the trip to the background and back and then reports completion.
 */
#include "platform/desktop/host/DesktopHost.h"

#include <cinttypes>
#include <utility>

#include "Native/NativeCallbacks.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "platform/desktop/host/VideoOverlay.h"

namespace desktop {
namespace {

constexpr const char* kTag = "host";

// Serves the log line only, so a code without a name here, such as 3 or 5, changes nothing but the
// text.
const char* screenName(int screenCode) {
    switch (screenCode) {
        case 0:
            return "play";
        case 1:
            return "title";
        case 2:
            return "result";
        case 4:
            return "pause menu";
        case 6:
            return "gacha";
        case 7:
            return "ball selection";
        case 8:
            return "loading screen";
        default:
            return "unknown screen";
    }
}

/// A real host sends the application to the background for the video and brings it back
/// when the video ends. The stand-in plays over the running game, so the whole trip is
/// made at its end, through the application's own calls. Only while the game still counts
/// itself away at the video ("isPause", stored when the video started): a window that lost
/// and regained its focus meanwhile has brought it back already.
void returnFromVideo() {
    engine::Application* application = engine::Application::getInstance();
    if (!application || !PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false)) return;
    application->applicationDidEnterBackground();
    application->applicationWillEnterForeground();
}

}  // namespace

DesktopHost::DesktopHost(UrlOpener openUrl) : _openUrl(std::move(openUrl)) {
    // From here on _openUrl is never empty, so the launch methods call it untested; calling an
    // empty std::function would throw.
    if (!_openUrl) _openUrl = openInBrowser;
}

void DesktopHost::setWindowSize(float width, float height) {
    QV_LOGI(kTag, "window %.1f x %.1f points", static_cast<double>(width),
            static_cast<double>(height));
}

void DesktopHost::onSceneEnter(int screenCode) {
    QV_LOGI(kTag, "screen %d (%s)", screenCode, screenName(screenCode));
}

void DesktopHost::checkShowPopUp() {
    // Off unless setShowsHouseAd(true) was called before the game makes this check.
    if (_showsHouseAd) {
        QV_LOGI(kTag, "house-ad check: the popup is shown (--house-ad)");
        NativeInterface::showHouseAdPopup();
        return;
    }
    QV_LOGI(kTag, "house-ad check: no popup on the desktop");
}

void DesktopHost::rankingShowLeaderBoard(int board) {
    QV_LOGI(kTag, "ranking: show leaderboard %d (no rankings on the desktop)", board);
}

void DesktopHost::rankingReportScore(int64_t score, int board) {
    QV_LOGI(kTag, "ranking: report score %" PRId64 " to board %d", score, board);
}

// Keys must match exactly; another key opens nothing and leaves a warning. The opener's result is
// dropped, so the game does not learn of a failure.
void DesktopHost::launchWebView(const std::string& key) {
    if (key == "review") {
        _openUrl(kReviewUrl);
    } else if (key == "housead") {
        _openUrl(kHouseAdUrl);
    } else {
        QV_LOGW(kTag, "web view: no page for key \"%s\"", key.c_str());
    }
}

void DesktopHost::launchTwitterWithMessage(const std::string& message) {
    // The message becomes a query value, where a raw & or # would cut it short: "A & B" is sent as
    // "A%20%26%20B".
    _openUrl(kTweetUrl + percentEncode(message));
}

void DesktopHost::launchTwitterWithImage(const std::string& message, const std::string& imagePath) {
    // A web link cannot carry a file: the image stays where the game saved it.
    QV_LOGI(kTag, "share: image %s is not attached on the desktop", imagePath.c_str());
    launchTwitterWithMessage(message);
}

void DesktopHost::reportFlurryWithGameCount(int gameCount) {
    QV_LOGI(kTag, "analytics: game count %d", gameCount);
}

void DesktopHost::reportFlurryWithEvent(const std::string& eventName) {
    QV_LOGI(kTag, "analytics: event %s", eventName.c_str());
}

void DesktopHost::showInterstitialAdWithCount(int gameCount) {
    QV_LOGI(kTag, "ad: interstitial requested after game %d", gameCount);
}

void DesktopHost::showInterstitialAdEveryTime() {
    QV_LOGI(kTag, "ad: interstitial requested");
}

void DesktopHost::showIndicator() {
    QV_LOGI(kTag, "busy indicator on");
}

void DesktopHost::hideIndicator() {
    QV_LOGI(kTag, "busy indicator off");
}

bool DesktopHost::getIsConnected() {
    return true;
}

bool DesktopHost::permissionCheckExternalStorage() {
    return true;
}

bool DesktopHost::requestPermissionExternalStorage() {
    // The callback is called before this method returns, so the caller must be ready for the
    // answer before it asks.
    NativeInterface::requestPermissionsResultExternalStorage(true);
    return true;
}

// Says only that videos exist here; showVideoAdStir can still return false, for example without a
// running scene.
bool DesktopHost::isEnableShowVideoAdStir() {
    return true;
}

bool DesktopHost::showVideoAdStir() {
    engine::Director* director = engine::Director::peekInstance();
    // A missing director and a missing scene end in the same refusal.
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        QV_LOGW(kTag, "rewarded video: no running scene to show it on");
        return false;
    }
    // Must come before create, which overwrites the one marker isPlaying reads; two overlays would
    // also each report a completion.
    if (VideoOverlay::isPlaying()) {
        QV_LOGW(kTag, "rewarded video: one is already playing");
        return false;
    }
    // The callback captures nothing, so it does not depend on this host still existing. The
    // application is brought back first, so that the reward reaches a game that is in the
    // foreground again.
    VideoOverlay* overlay = VideoOverlay::create(kVideoSeconds, [] {
        returnFromVideo();
        NativeInterface::videoAdCompleted(true);
    });
    // No overlay means no completion callback either; false is the only answer the game gets.
    if (!overlay) return false;
    // The overlay is autoreleased, so the scene's hold on it is what keeps it alive, and its
    // countdown starts once it enters the scene.
    scene->addChild(overlay, kVideoOverlayZOrder);
    QV_LOGI(kTag, "rewarded video: playing for %.0f s", static_cast<double>(kVideoSeconds));
    return true;
}

std::string DesktopHost::getIncentiveVideoAdType() {
    return "desktop";
}

}  // namespace desktop
