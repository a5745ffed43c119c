#pragma once
// The host application as the game sees it: one operation per bridge function. The JNI
// library installs a host that calls the Android application's static Java methods, the
// desktop shell one that logs and opens the browser, tests one that records.
//
// Threading: every operation is called on the engine's main thread.

#include <cstdint>
#include <string>

class NativeHost {
public:
    virtual ~NativeHost() = default;

    /// Window size in design points, sent once at launch.
    virtual void setWindowSize(float width, float height) = 0;
    /// The screen now showing (0 play, 1 title, 2 result, 4 pause, 6 gacha, 7 select, 8 loading).
    virtual void onSceneEnter(int screenCode) = 0;
    /// Lets the host decide on the house-ad popup; it may answer through `showHouseAdPopup`.
    virtual void checkShowPopUp() = 0;
    virtual void rankingShowLeaderBoard(int board) = 0;
    virtual void rankingReportScore(int64_t score, int board) = 0;
    /// Opens the page for `key` ("review", "housead").
    virtual void launchWebView(const std::string& key) = 0;
    /// Opens a tweet composer with `message` (UTF-8).
    virtual void launchTwitterWithMessage(const std::string& message) = 0;
    /// As above with the image file at `imagePath` attached.
    virtual void launchTwitterWithImage(const std::string& message,
                                        const std::string& imagePath) = 0;
    virtual void reportFlurryWithGameCount(int gameCount) = 0;
    virtual void reportFlurryWithEvent(const std::string& eventName) = 0;
    /// The host may show an interstitial ad depending on the number of games played.
    virtual void showInterstitialAdWithCount(int gameCount) = 0;
    virtual void showInterstitialAdEveryTime() = 0;
    virtual void showIndicator() = 0;
    virtual void hideIndicator() = 0;
    /// True when the network is available.
    virtual bool getIsConnected() = 0;
    /// True when the external-storage permission is held.
    virtual bool permissionCheckExternalStorage() = 0;
    /// True when the request was issued; the answer comes later through
    /// `requestPermissionsResultExternalStorage`.
    virtual bool requestPermissionExternalStorage() = 0;
    /// True when a rewarded video can be shown now.
    virtual bool isEnableShowVideoAdStir() = 0;
    /// True when the video started; its end is reported through `videoAdCompleted`.
    virtual bool showVideoAdStir() = 0;
    /// The rewarded-video network's kind of ad (UTF-8); empty when unknown.
    virtual std::string getIncentiveVideoAdType() = 0;
};

namespace NativeInterface {

/// Installs the host every bridge function calls; null removes it. Not owned: the host
/// must outlive its installation. With no host every bridge function returns its fallback.
void setNativeHost(NativeHost* host);
/// The installed host, or null.
NativeHost* getNativeHost();

}  // namespace NativeInterface
