#pragma once
// A host for tests: records every bridge call with its arguments and answers what the test
// set. Install it for the length of a test with `RecordingHost::Installed`.

#include <string>
#include <vector>

#include "Native/NativeHost.h"

namespace qvtest {

class RecordingHost final : public NativeHost {
public:
    /// Installs `host` as the bridge's host for this scope, then removes it.
    class Installed {
    public:
        explicit Installed(RecordingHost& host);
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };

    /// Every call so far as "name(arg,arg)", oldest first; texts as given (UTF-8).
    const std::vector<std::string>& calls() const { return _calls; }
    /// The calls so far, clearing the record.
    std::vector<std::string> takeCalls();
    /// How many recorded calls start with `name(`.
    int countCalls(const std::string& name) const;

    // Answers of the querying operations.
    bool connected = false;
    bool permissionHeld = false;
    bool permissionRequested = false;
    bool videoAvailable = false;
    bool videoStarted = false;
    std::string videoAdType;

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

private:
    void record(std::string call) { _calls.push_back(std::move(call)); }

    std::vector<std::string> _calls;
};

}  // namespace qvtest
