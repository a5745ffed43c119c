#pragma once
// The settings store: typed values by key (bool, int, float, double, string) kept in
// memory and written to one file by `flush`. Reading a key that is absent, or that holds
// another kind than the one asked for, yields the given default.
//
// The file (format in SettingsFormat.h) is read on first use. A flush replaces it
// atomically and durably (AtomicFile.h), so a crash or a kill leaves either the previous
// or the new content. A file that cannot be read is moved aside as
// "<name>.corrupt-<unix time>", reported in one line, and the store starts from defaults
// and saves normally.

#include <string>

#include "engine/io/SettingsFormat.h"

namespace engine {

class UserDefault {
public:
    /// File name of the shared store under FileUtils' writable path.
    static constexpr const char* kFileName = "UserDefault.xml";

    /// The shared store, created on first use and never destroyed before exit.
    static UserDefault* getInstance();

    /// A store over `filePath` ("" = kFileName under the writable path, looked up on first
    /// use). The file is read on first use.
    explicit UserDefault(std::string filePath = {});

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {});

    /// Set in memory; `flush` writes. A key that was stored as another kind takes the new
    /// kind. Keys must be non-empty; keys and strings must not contain a NUL byte, and
    /// floats and doubles must be finite: otherwise nothing is stored and one line logged.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    /// Writes every value to the file if anything changed since the last write. False and
    /// one log line when the file cannot be written (the values stay in memory and the
    /// next flush tries again).
    bool flush();

    /// The file this store reads and writes ("" when no writable folder exists).
    const std::string& getFilePath();

    /// Points the store at another file ("" = the default) and forgets the values in
    /// memory; the new file is read on next use (tests, the shell's data-dir switch).
    void setFilePath(std::string filePath);

private:
    void ensureLoaded();
    void load();
    void store(const std::string& key, SettingValue value);
    template <typename T>
    T get(const std::string& key, T defaultValue);

    std::string _requestedPath;
    std::string _filePath;
    bool _loaded = false;
    bool _dirty = false;
    SettingEntries _entries;
};

}  // namespace engine
