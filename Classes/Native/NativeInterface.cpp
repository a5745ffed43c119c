/*
 * Forwards each bridge call to one installed host, held in a single file-level pointer. Void
 * operations do nothing while the pointer is null, and queries return false or an empty string. A
 * host therefore has to be installed before the first call whose effect matters, since calls made
 * earlier are dropped and not queued for it.
 */
#include "Native/NativeInterface.h"

namespace NativeInterface {
namespace {

// Shared by every function below and read without a lock, which holds only while installation and
// calls stay on the main thread.
NativeHost* installedHost = nullptr;

}  // namespace

// Replaces any earlier host without telling or deleting it; a host about to be destroyed must
// first be removed by passing null.
void setNativeHost(NativeHost* host) {
    installedHost = host;
}
NativeHost* getNativeHost() {
    return installedHost;
}

void setWindowSize(float width, float height) {
    if (installedHost) installedHost->setWindowSize(width, height);
}

void onSceneEnter(int screenCode) {
    if (installedHost) installedHost->onSceneEnter(screenCode);
}

void checkShowPopUp() {
    if (installedHost) installedHost->checkShowPopUp();
}

void rankingShowLeaderBoard(int board) {
    if (installedHost) installedHost->rankingShowLeaderBoard(board);
}

void rankingReportScore(int64_t score, int board) {
    if (installedHost) installedHost->rankingReportScore(score, board);
}

void launchWebView(const std::string& key) {
    if (installedHost) installedHost->launchWebView(key);
}

void launchTwitterWithMessage(const std::string& message) {
    if (installedHost) installedHost->launchTwitterWithMessage(message);
}

void launchTwitterWithImage(const std::string& message, const std::string& imagePath) {
    if (installedHost) installedHost->launchTwitterWithImage(message, imagePath);
}

void reportFlurryWithGameCount(int gameCount) {
    if (installedHost) installedHost->reportFlurryWithGameCount(gameCount);
}

void reportFlurryWithEvent(const std::string& eventName) {
    if (installedHost) installedHost->reportFlurryWithEvent(eventName);
}

void showInterstitialAdWithCount(int gameCount) {
    if (installedHost) installedHost->showInterstitialAdWithCount(gameCount);
}

void showInterstitialAdEveryTime() {
    if (installedHost) installedHost->showInterstitialAdEveryTime();
}

void showIndicator() {
    if (installedHost) installedHost->showIndicator();
}

void hideIndicator() {
    if (installedHost) installedHost->hideIndicator();
}

bool getIsConnected() {
    // The null test short-circuits, so false means either no host or a host that answered no;
    // callers cannot tell the two apart.
    return installedHost && installedHost->getIsConnected();
}

bool permissionCheckExternalStorage() {
    return installedHost && installedHost->permissionCheckExternalStorage();
}

bool requestPermissionExternalStorage() {
    return installedHost && installedHost->requestPermissionExternalStorage();
}

bool isEnableShowVideoAdStir() {
    return installedHost && installedHost->isEnableShowVideoAdStir();
}

bool showVideoAdStir() {
    return installedHost && installedHost->showVideoAdStir();
}

std::string getIncentiveVideoAdType() {
    return installedHost ? installedHost->getIncentiveVideoAdType() : std::string();
}

}  // namespace NativeInterface
