#include "Utils/GameManager.h"

#include <cmath>
#include <string>

#include "Utils/BallRoster.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"

namespace {

engine::UserDefault& store() {
    return *engine::UserDefault::getInstance();
}

std::string unlockKey(int character) {
    return GameManager::kUnlockCharacterKeyPrefix + std::to_string(character);
}

}  // namespace

GameManager* GameManager::getInstance() {
    // Never destroyed: screens may still ask for it while the process shuts down.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() {
    reload();
}

void GameManager::reload() {
    TotalCoin = store().getIntegerForKey(kTotalCoinsKey, 0);
    CurrentCharacter = store().getIntegerForKey(kCurrentCharacterKey, 1);
}

int GameManager::getSampleType() {
    return SampleType;
}

void GameManager::setSampleType(int sampleType) {
    SampleType = sampleType;
}

int GameManager::getTotalCoin() {
    return TotalCoin;
}

int GameManager::getCurrentCharacter() {
    return CurrentCharacter;
}

void GameManager::setTotalCoins(int total) {
    TotalCoin = total;
    store().setIntegerForKey(kTotalCoinsKey, total);
    store().flush();
}

void GameManager::setCurrentCharacter(int character) {
    CurrentCharacter = character;
    store().setIntegerForKey(kCurrentCharacterKey, character);
    store().flush();
}

bool GameManager::isUnlockedCharacter(int character) {
    if (BallRoster::isStarter(character)) return true;
    return store().getBoolForKey(unlockKey(character), false);
}

void GameManager::setUnlockCharacter(int character, bool unlocked) {
    store().setBoolForKey(unlockKey(character), unlocked);
    store().flush();
}

float GameManager::getLandscapeDeviceScale() {
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    const float designHeight = frame.height * kDesignWidth / kDesignHeight;
    if (!(designHeight > 0.0f) || !std::isfinite(frame.width)) {
        QV_LOGW("GameManager", "frame %.0f x %.0f has no aspect ratio; using 1",
                static_cast<double>(frame.width), static_cast<double>(frame.height));
        return 1.0f;
    }
    return frame.width / designHeight;
}
