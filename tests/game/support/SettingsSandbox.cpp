/*
 * Gives each test its own settings file and lets it compare what the store holds with what reached
 * the disk. The constructor redirects the shared store before restart reloads the game's
 * singletons. The stored readers wait for the pending save and open a second store, while
 * onDiskNow parses the file as it stands.
 */
#include "tests/game/support/SettingsSandbox.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "Utils/GameManager.h"
#include "Utils/SoundManager.h"
#include "engine/io/SettingsFile.h"
#include "engine/io/UserDefault.h"

namespace qvtest {

SettingsSandbox::SettingsSandbox() {
    // A folder of its own: saves lock their folder, and test programs run side by side.
    std::string folder = (std::filesystem::temp_directory_path() / "qv-settings-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();  // would fall back to a shared folder
    _folder = folder;
    _path = _folder + "/UserDefault.xml";
    engine::UserDefault::getInstance()->setFilePath(_path);
    restart();
}

SettingsSandbox::~SettingsSandbox() {
    // The shared store outlives this object, so it leaves the test's file before the folder is
    // deleted. The game's singletons keep their values until the next reload.
    engine::UserDefault::getInstance()->setFilePath(_path + ".unused");
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

bool SettingsSandbox::storedBool(const std::string& key, bool defaultValue) const {
    engine::UserDefault::getInstance()->waitForPendingSave();
    engine::UserDefault fresh(_path);
    return fresh.getBoolForKey(key, defaultValue);
}

int SettingsSandbox::storedInt(const std::string& key, int defaultValue) const {
    engine::UserDefault::getInstance()->waitForPendingSave();
    engine::UserDefault fresh(_path);
    return fresh.getIntegerForKey(key, defaultValue);
}

engine::SettingEntries SettingsSandbox::onDiskNow() const {
    engine::SettingEntries entries;
    const engine::SettingsFileContent file = engine::readSettingsFile(_path);
    std::string reason;
    // The text is parsed only after a successful read. A failed parse may leave some entries
    // behind, so clearing makes both failures return an empty list.
    if (file.status != engine::SettingsFileStatus::Read ||
        !engine::readSettings(file.text, entries, reason))
        entries.clear();
    return entries;
}

void SettingsSandbox::restart() const {
    GameManager::getInstance()->reload();
    SoundManager::getInstance()->reload();
}

}  // namespace qvtest
