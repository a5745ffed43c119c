#pragma once
// The host on a desktop computer: what a person at a computer would expect from each
// bridge call. Screen changes, analytics, ads and rankings are logged, one readable line
// each; the network, the storage permission and rewarded videos are always available; a
// rewarded video is simulated by a dimmed, captioned overlay that counts down and blocks
// touches for a few seconds, then brings the application back from the video as a phone
// would (a trip to the background and back) and reports completion through the same
// callback the JNI library uses; review and share pages open in the system browser.

#include <functional>
#include <string>
#include <string_view>

#include "Native/NativeHost.h"

namespace desktop {

class DesktopHost final : public NativeHost {
public:
    /// Opens a web link; returns false when it could not.
    using UrlOpener = std::function<bool(const std::string& url)>;

    static constexpr float kVideoSeconds = 3.0f;
    /// The overlay's z-order in the running scene: in front of everything the game adds.
    static constexpr int kVideoOverlayZOrder = 100000;
    // Every web link the desktop opens. A computer has no store app, so "review" and
    // "housead" open the store's web pages: the game's own page (where reviews are
    // written) and the developer's page with the house's other games.
    static constexpr const char* kReviewUrl =
        "https://play.google.com/store/apps/details?id=jp.korbastelin.Quindlevarsol";
    static constexpr const char* kHouseAdUrl =
        "https://play.google.com/store/apps/developer?id=korbastelin";
    static constexpr const char* kTweetUrl = "https://twitter.com/intent/tweet?text=";

    /// `openUrl` empty: the system browser (`openInBrowser`).
    explicit DesktopHost(UrlOpener openUrl = {});

    /// A phone's host decides on its own whether to show the house advertisement; here
    /// it is shown on request, to see and test the popup.
    void setShowsHouseAd(bool shows) { _showsHouseAd = shows; }

    void setWindowSize(float width, float height) override;
    void onSceneEnter(int screenCode) override;
    void checkShowPopUp() override;
    void rankingShowLeaderBoard(int board) override;
    void rankingReportScore(int64_t score, int board) override;
    void launchWebView(const std::string& key) override;
    void launchTwitterWithMessage(const std::string& message) override;
    void launchTwitterWithImage(const std::string& message, const std::string& imagePath) override;
    void reportFlurryWithGameCount(int gameCount) override;
    void reportFlurryWithEvent(const std::string& eventName) override;
    void showInterstitialAdWithCount(int gameCount) override;
    void showInterstitialAdEveryTime() override;
    void showIndicator() override;
    void hideIndicator() override;
    bool getIsConnected() override;
    bool permissionCheckExternalStorage() override;
    /// Grants at once: the answer (true) arrives through the permission callback.
    bool requestPermissionExternalStorage() override;
    bool isEnableShowVideoAdStir() override;
    /// Starts the simulated video on the running scene; false when there is none or a
    /// video is already playing.
    bool showVideoAdStir() override;
    std::string getIncentiveVideoAdType() override;

private:
    UrlOpener _openUrl;
    bool _showsHouseAd = false;
};

/// `text` with every byte outside RFC 3986's unreserved set written as %XX (UTF-8 bytes).
std::string percentEncode(std::string_view text);

/// Hands `url` to xdg-open in a detached process (fork and execvp, never a shell, so the
/// link cannot inject commands). False, logged, when xdg-open is not on the PATH or the
/// process could not start.
bool openInBrowser(const std::string& url);

}  // namespace desktop
