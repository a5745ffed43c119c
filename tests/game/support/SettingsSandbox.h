#pragma once
// Points the shared settings store at a fresh file in a new temporary folder for one test
// (a fresh installation), and the game's singletons at what that file holds.

#include <string>

#include "engine/io/SettingsFormat.h"

namespace qvtest {

class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    /// The settings file of this test.
    const std::string& path() const { return _path; }
    /// What a fresh launch would read from the file once the pending save is written (a
    /// second store over it).
    bool storedBool(const std::string& key, bool defaultValue) const;
    int storedInt(const std::string& key, int defaultValue) const;
    /// What the file holds this moment, without waiting for a pending save (empty when
    /// there is no readable file).
    engine::SettingEntries onDiskNow() const;
    /// Re-reads the file into the game's singletons, as a restart would.
    void restart() const;

private:
    std::string _folder;
    std::string _path;
};

}  // namespace qvtest
