#pragma once
// The settings store: typed values by key (bool, int, float, double, string) kept in
// memory and written to one file by `flush`. A store is used from one thread (the game's
// main thread); its writer thread only ever sees snapshots that no longer change. Reading
// a key that is absent, or that holds another kind than the one asked for, yields the
// given default.
//
// Saving. `flush` hands the values to the store's writer thread and returns at once, so
// the frame never waits for the disk. It hands over a shared snapshot, not a copy: a later
// change copies the values only while the writer still holds them, so a coin's save
// allocates nothing when the last save has finished. The thread saves the newest snapshot
// with the atomic, durable, locked steps of SettingsFile.h (a crash, a kill or a second
// process saving at the same time leaves a whole old or a whole new file) and keeps the
// file it replaces as "<name>.bak". `waitForPendingSave` blocks until everything handed
// over is on disk: the application's trip to the background and its quit call it, so
// nothing is lost. A save that fails (full disk, file-size limit, no folder) is logged once
// and leaves the old file; the values stay in memory and the next flush saves them again.
//
// Reading (format in SettingsFormat.h), on first use, with one log line for anything but
// a plain good file:
// - missing: a fresh installation, unless a backup exists, which is then loaded (the
//   last save had moved a damaged file aside and not yet written a new one);
// - damaged (not settings XML, a damaged entry) or not a regular file (a FIFO, a device,
//   a folder: refused without opening it): moved aside as "<name>.corrupt-<unix time>",
//   and the backup is loaded; only when that fails too does the store start from
//   defaults;
// - readable but holding parts this version does not know: those are skipped, every
//   other entry is kept;
// - present but not readable now (out of file descriptors, an I/O error, no permission),
//   or a symbolic link (not followed, see SettingsFile.h): the file is left as it is and
//   the store runs on defaults for this launch without saving (changes are held in
//   memory only), so values built on defaults never replace the real ones; the next
//   launch reads the file again.

#include <memory>
#include <string>

#include "engine/io/SettingsFormat.h"

namespace engine {

class SettingsWriter;

class UserDefault {
public:
    /// File name of the shared store under FileUtils' writable path.
    static constexpr const char* kFileName = "UserDefault.xml";

    /// The shared store, created on first use and never destroyed before exit.
    static UserDefault* getInstance();

    /// A store over `filePath` ("" = kFileName under the writable path, looked up on first
    /// use). The file is read on first use.
    explicit UserDefault(std::string filePath = {});
    /// Waits for the pending save.
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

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

    /// Hands every value to the writer thread if anything changed since the last save (or
    /// the last save failed) and returns without touching the disk. False when nothing
    /// can be saved: no writable folder (one log line), or saves held for this launch.
    /// Problems of earlier saves are logged here.
    bool flush();

    /// Blocks until every save handed over has been written or has failed, and logs what
    /// went wrong. True when the file holds every value set so far.
    bool waitForPendingSave();

    /// The file this store reads and writes ("" when no writable folder exists).
    const std::string& getFilePath();

    /// Waits for the pending save, then points the store at another file ("" = the
    /// default) and forgets the values in memory; the new file is read on next use (tests,
    /// the shell's data-dir switch).
    void setFilePath(std::string filePath);

private:
    void ensureLoaded();
    void load();
    enum class BackupResult { Loaded, Absent, Unusable, Held };
    void recoverDamaged(const std::string& reason);
    BackupResult loadBackup(std::string& reason);
    void logWriterReports();
    void store(const std::string& key, SettingValue value);
    // The values, for a change: copied first if the writer still holds them.
    SettingEntries& entriesToChange();
    template <typename T>
    T get(const std::string& key, T defaultValue);

    std::string _requestedPath;
    std::string _filePath;
    bool _loaded = false;
    bool _dirty = false;
    bool _savesHeld = false;  // the file could not be read: never write over it this launch
    std::shared_ptr<SettingEntries> _entries;  // never null; shared with the writer
    std::unique_ptr<SettingsWriter> _writer;   // made by the first save
};

}  // namespace engine
