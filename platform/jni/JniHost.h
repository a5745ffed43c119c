#pragma once
// The Android host reached through JNI: each operation looks its static method up by class
// path, name and signature at every call (nothing is cached, so a host that gains or loses
// a method is seen at once) and answers the documented fallback (nothing, false, "") when
// the method is missing or throws.

#include "Native/NativeHost.h"

namespace jni {

/// The host's main activity class: screens, ads, rankings, sharing, analytics, network.
inline constexpr const char* kHostClassPath = "jp/korbastelin/Quindlevarsol/Quindlevarsol";
/// The rewarded-video manager.
inline constexpr const char* kIncentiveClassPath = "jp/korbastelin/Incentive/IncentiveManager";

class JniHost final : public NativeHost {
public:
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
    bool requestPermissionExternalStorage() override;
    bool isEnableShowVideoAdStir() override;
    bool showVideoAdStir() override;
    std::string getIncentiveVideoAdType() override;
};

}  // namespace jni
