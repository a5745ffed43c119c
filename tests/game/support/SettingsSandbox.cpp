#include "tests/game/support/SettingsSandbox.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "Utils/GameManager.h"
#include "Utils/SoundManager.h"
#include "engine/io/UserDefault.h"

namespace qvtest {

SettingsSandbox::SettingsSandbox() {
    static std::atomic<int> counter{0};
    const std::string name =
        "qv-settings-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".xml";
    _path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove(_path);
    engine::UserDefault::getInstance()->setFilePath(_path);
    restart();
}

SettingsSandbox::~SettingsSandbox() {
    engine::UserDefault::getInstance()->setFilePath(_path + ".unused");
    std::error_code ignored;
    std::filesystem::remove(_path, ignored);
    std::filesystem::remove(_path + ".unused", ignored);
}

bool SettingsSandbox::storedBool(const std::string& key, bool defaultValue) const {
    engine::UserDefault fresh(_path);
    return fresh.getBoolForKey(key, defaultValue);
}

int SettingsSandbox::storedInt(const std::string& key, int defaultValue) const {
    engine::UserDefault fresh(_path);
    return fresh.getIntegerForKey(key, defaultValue);
}

void SettingsSandbox::restart() const {
    GameManager::getInstance()->reload();
    SoundManager::getInstance()->reload();
}

}  // namespace qvtest
