/*
 * Keeps the coin total and the chosen ball as in-memory copies of the settings store: reload()
 * fills them, the getters answer from memory, and each setter updates the copy, then the store,
 * then flushes. Unlock flags have no copy, so each query for a ball other than the starter reads
 * the store. The level number lives in memory alone, and reload() leaves it as it is.
 */
#include "Utils/GameManager.h"

#include <cmath>
#include <string>

#include "Utils/BallRoster.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"

namespace {
constexpr const char* kTag = "GameManager";
}  // namespace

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
    // The defaults describe a first launch: no coins, and ball 1, the starter, which needs no
    // unlock flag.
    _totalCoin = store().getIntegerForKey(kTotalCoinsKey, 0);
    _currentCharacter = store().getIntegerForKey(kCurrentCharacterKey, 1);
}

int GameManager::getSampleType() {
    return _sampleType;
}

void GameManager::setSampleType(int sampleType) {
    _sampleType = sampleType;
}

int GameManager::getTotalCoin() {
    return _totalCoin;
}

int GameManager::getCurrentCharacter() {
    return _currentCharacter;
}

void GameManager::setTotalCoins(int total) {
    _totalCoin = total;
    store().setIntegerForKey(kTotalCoinsKey, total);
    store().flush();
}

void GameManager::setCurrentCharacter(int character) {
    _currentCharacter = character;
    store().setIntegerForKey(kCurrentCharacterKey, character);
    store().flush();
}

bool GameManager::isUnlockedCharacter(int character) {
    // Answered before the store is asked, so a false stored for the starter has no effect.
    if (BallRoster::isStarter(character)) return true;
    return store().getBoolForKey(unlockKey(character), false);
}

void GameManager::setUnlockCharacter(int character, bool unlocked) {
    store().setBoolForKey(unlockKey(character), unlocked);
    store().flush();
}

float GameManager::getLandscapeDeviceScale() {
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    // The width the design would have at this frame height. For 2048 x 1536 it is 1536 x 1136 /
    // 640 = 2726.4, and the result 2048 / 2726.4 is about 0.75.
    const float designHeight = frame.height * kDesignWidth / kDesignHeight;
    // The negated comparison also catches a NaN height, which a plain <= 0 test would let through.
    if (!(designHeight > 0.0f) || !std::isfinite(frame.width)) {
        QV_LOGW(kTag, "frame %.0f x %.0f has no aspect ratio; using 1",
                static_cast<double>(frame.width), static_cast<double>(frame.height));
        return 1.0f;
    }
    return frame.width / designHeight;
}
