/*
 * Stands in for the native side of the bridge by turning each call into one line of text. Every
 * override records its name and arguments, and the querying ones then return a public field that
 * the test sets beforehand. Installed connects a host to the bridge for a scope, and takeCalls and
 * countCalls read the record back.
 */
#include "tests/game/support/RecordingHost.h"

#include <string>
#include <utility>

#include "Native/NativeInterface.h"

namespace qvtest {
namespace {

/// Shortest text that reads back as the same float ("568", "320.5").
std::string floatText(float value) {
    // std::to_string writes six decimals, so 320.5 starts as "320.500000" and the loop cuts it to
    // "320.5".
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The point stops the loop above, so 320 goes from "320.000000" to "320." and then "320",
    // keeping the zero that belongs to the number.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

RecordingHost::Installed::Installed(RecordingHost& host) {
    // The bridge gets the address of the caller's host, so the host must outlive this object.
    NativeInterface::setNativeHost(&host);
}

RecordingHost::Installed::~Installed() {
    // Leaves no host at all rather than the one before, so scopes must not be nested.
    NativeInterface::setNativeHost(nullptr);
}

std::vector<std::string> RecordingHost::takeCalls() {
    // The exchange leaves an empty record behind, so the next call returns only what came after
    // this one.
    return std::exchange(_calls, {});
}

int RecordingHost::countCalls(const std::string& name) const {
    int count = 0;
    // Searching back from position 0 can match only at the start of the entry. The bracket demands
    // the whole name: "showInterstitialAd" does not count "showInterstitialAdWithCount(3)".
    for (const std::string& call : _calls) count += call.rfind(name + "(", 0) == 0 ? 1 : 0;
    return count;
}

void RecordingHost::setWindowSize(float width, float height) {
    // No space follows the comma, so 568 and 320.5 give "setWindowSize(568,320.5)"; expected texts
    // must match that exactly.
    record("setWindowSize(" + floatText(width) + "," + floatText(height) + ")");
}

void RecordingHost::onSceneEnter(int screenCode) {
    record("onSceneEnter(" + std::to_string(screenCode) + ")");
}

void RecordingHost::checkShowPopUp() {
    record("checkShowPopUp()");
}

void RecordingHost::rankingShowLeaderBoard(int board) {
    record("rankingShowLeaderBoard(" + std::to_string(board) + ")");
}

void RecordingHost::rankingReportScore(int64_t score, int board) {
    record("rankingReportScore(" + std::to_string(score) + "," + std::to_string(board) + ")");
}

void RecordingHost::launchWebView(const std::string& key) {
    record("launchWebView(" + key + ")");
}

void RecordingHost::launchTwitterWithMessage(const std::string& message) {
    record("launchTwitterWithMessage(" + message + ")");
}

void RecordingHost::launchTwitterWithImage(const std::string& message,
                                           const std::string& imagePath) {
    record("launchTwitterWithImage(" + message + "," + imagePath + ")");
}

void RecordingHost::reportFlurryWithGameCount(int gameCount) {
    record("reportFlurryWithGameCount(" + std::to_string(gameCount) + ")");
}

void RecordingHost::reportFlurryWithEvent(const std::string& eventName) {
    record("reportFlurryWithEvent(" + eventName + ")");
}

void RecordingHost::showInterstitialAdWithCount(int gameCount) {
    record("showInterstitialAdWithCount(" + std::to_string(gameCount) + ")");
}

void RecordingHost::showInterstitialAdEveryTime() {
    record("showInterstitialAdEveryTime()");
}

void RecordingHost::showIndicator() {
    record("showIndicator()");
}

void RecordingHost::hideIndicator() {
    record("hideIndicator()");
}

bool RecordingHost::getIsConnected() {
    record("getIsConnected()");
    return connected;
}

bool RecordingHost::permissionCheckExternalStorage() {
    record("permissionCheckExternalStorage()");
    return permissionHeld;
}

bool RecordingHost::requestPermissionExternalStorage() {
    record("requestPermissionExternalStorage()");
    // Independent of permissionHeld: a test that wants the permission held after the request sets
    // that field itself.
    return permissionRequested;
}

bool RecordingHost::isEnableShowVideoAdStir() {
    record("isEnableShowVideoAdStir()");
    return videoAvailable;
}

bool RecordingHost::showVideoAdStir() {
    record("showVideoAdStir()");
    return videoStarted;
}

std::string RecordingHost::getIncentiveVideoAdType() {
    record("getIncentiveVideoAdType()");
    return videoAdType;
}

}  // namespace qvtest
