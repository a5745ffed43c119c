#pragma once
// The game's calls to the host application. Each forwards to the installed `NativeHost`;
// with none installed (or when the host lacks the method) it does nothing and returns
// false, 0 or an empty string, so callers always get an answer.

#include "Native/NativeHost.h"

#include <cstdint>
#include <string>

namespace NativeInterface {

/// Log tag of every bridge line.
inline constexpr const char* kTag = "NativeInterface";

void setWindowSize(float width, float height);
/// `screenCode`: 0 play (and ordinary title visits), 1 title, 2 result, 4 pause, 6 gacha,
/// 7 ball selection, 8 loading screen.
void onSceneEnter(int screenCode);
void checkShowPopUp();
void rankingShowLeaderBoard(int board);
void rankingReportScore(int64_t score, int board);
void launchWebView(const std::string& key);
void launchTwitterWithMessage(const std::string& message);
void launchTwitterWithImage(const std::string& message, const std::string& imagePath);
void reportFlurryWithGameCount(int gameCount);
void reportFlurryWithEvent(const std::string& eventName);
void showInterstitialAdWithCount(int gameCount);
void showInterstitialAdEveryTime();
void showIndicator();
void hideIndicator();
/// False also when no host answers.
bool getIsConnected();
bool permissionCheckExternalStorage();
bool requestPermissionExternalStorage();
bool isEnableShowVideoAdStir();
bool showVideoAdStir();
/// Empty when no host answers.
std::string getIncentiveVideoAdType();

}  // namespace NativeInterface
