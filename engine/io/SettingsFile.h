#pragma once
// The settings file on disk: reading it without ever blocking, and the steps of one save.
//
// Reading looks at the name before opening it: only a regular file is opened (a FIFO, a
// device, a socket or a folder in its place is refused, so a read never hangs), and a
// symbolic link is not followed. Links are refused rather than followed because the store
// moves damaged files aside and replaces the file on every save: through a link, those
// steps would act on a file outside the data folder, and replacing the link itself would
// silently undo what the person who made it wanted.
//
// A save runs under an advisory lock on the file's folder (flock), so that two processes
// saving the same file take turns: write the new content to a temporary file of its own
// and fsync it; copy the current file, if it reads as settings, to "<name>.bak" by the same
// atomic steps; rename the temporary over the file; fsync the folder. Readers take no lock:
// the rename publishes, so they see a whole old or a whole new file.

#include <string>
#include <string_view>

namespace engine {

enum class SettingsFileStatus {
    Read,        ///< `text` holds the whole file
    Missing,     ///< nothing by that name
    NotAFile,    ///< something other than a regular file (or far too large): not ours
    Link,        ///< a symbolic link: not followed
    ReadFailed,  ///< a regular file that could not be read now (descriptors, I/O, permission)
};

struct SettingsFileContent {
    SettingsFileStatus status = SettingsFileStatus::Missing;
    std::string text;
    std::string reason;  ///< why, for NotAFile, Link and ReadFailed
};

/// Larger files are not settings files of ours (bytes).
inline constexpr long long kMaxSettingsFileBytes = 16ll * 1024 * 1024;

/// Reads `path` whole; never opens anything but a regular file and never blocks.
SettingsFileContent readSettingsFile(const std::string& path);

/// "<path>.bak": the file as it was before the last save.
std::string settingsBackupPath(const std::string& path);

/// Renames `path` to "<path>.corrupt-<unix time>[-n]" so that it is kept for inspection
/// and no save writes over it. The new name, or "" (errno set) when it cannot be moved.
std::string moveSettingsFileAside(const std::string& path);

/// Holds the advisory lock of the folder of `path` while alive (waits for it). Where the
/// folder cannot be locked (no such folder, a file system without locks) it holds none.
class SettingsFolderLock {
public:
    explicit SettingsFolderLock(const std::string& path);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    bool isHeld() const { return _held; }

private:
    int _fd = -1;
    bool _held = false;
};

/// One save of `content` to `path` with the steps above. False and `reason` when the file
/// was not replaced (the old file and its backup are then untouched and no temporary is
/// left). `warning` is set when the file was saved but the backup could not be made.
bool saveSettingsFile(const std::string& path, std::string_view content, std::string& reason,
                      std::string& warning);

}  // namespace engine
