#pragma once
// Points the shared settings store at a fresh file in the temporary folder for one test
// (a fresh installation), and the game's singletons at what that file holds.

#include <string>

namespace qvtest {

class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    /// The settings file of this test.
    const std::string& path() const { return _path; }
    /// What a fresh launch would read from the file now (a second store over it).
    bool storedBool(const std::string& key, bool defaultValue) const;
    int storedInt(const std::string& key, int defaultValue) const;
    /// Re-reads the file into the game's singletons, as a restart would.
    void restart() const;

private:
    std::string _path;
};

}  // namespace qvtest
