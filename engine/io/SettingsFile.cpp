/*
 * Reads, backs up, replaces and sets aside one settings file through POSIX calls. Reading judges
 * the name with lstat and then the opened descriptor with fstat, both through checkName, and hands
 * back a status with a reason. Saving takes the folder lock, writes the new text to a temporary,
 * copies the file still in place to the backup and commits last, so a failure before the commit
 * leaves the current file as it was.
 */
#include "engine/io/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/io/AtomicFile.h"
#include "engine/io/Path.h"
#include "engine/io/SettingsFormat.h"

namespace engine {
namespace {

constexpr const char* kLinkReason = "a symbolic link, which is not followed";

// Called once links and regular files are ruled out; the last line covers any kind that has no
// test here.
const char* describeKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

SettingsFileContent result(SettingsFileStatus status, std::string reason) {
    SettingsFileContent content;
    content.status = status;
    content.reason = std::move(reason);
    return content;
}

// Reasons the name itself gives, before anything is opened; Read when it is a plain file.
SettingsFileContent checkName(const struct stat& info) {
    // Can match only on the lstat look. After the open it is O_NOFOLLOW that catches a link.
    if (S_ISLNK(info.st_mode)) return result(SettingsFileStatus::Link, kLinkReason);
    if (!S_ISREG(info.st_mode))
        return result(SettingsFileStatus::NotAFile, describeKind(info.st_mode));
    // The limit itself is allowed: 16777216 bytes pass, one byte more is refused before anything
    // is read.
    if (info.st_size > kMaxSettingsFileBytes)
        return result(SettingsFileStatus::NotAFile, "too large for a settings file");
    return result(SettingsFileStatus::Read, {});
}

}  // namespace

SettingsFileContent readSettingsFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return result(SettingsFileStatus::Missing, {});
        return result(SettingsFileStatus::ReadFailed, std::strerror(errno));
    }
    if (auto refused = checkName(info); refused.status != SettingsFileStatus::Read) return refused;

    // Non-blocking and without following a link, in case the name changed since the look.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return result(SettingsFileStatus::Missing, {});
        // O_NOFOLLOW turns a link that took the name's place after lstat into this error, so both
        // looks report it alike.
        if (errno == ELOOP) return result(SettingsFileStatus::Link, kLinkReason);
        return result(SettingsFileStatus::ReadFailed, std::strerror(errno));
    }
    SettingsFileContent content;
    // This second look is at what read will really get, whatever happened to the name since lstat.
    if (::fstat(fd, &info) != 0) {
        content = result(SettingsFileStatus::ReadFailed, std::strerror(errno));
    } else if (content = checkName(info); content.status == SettingsFileStatus::Read) {
        char buffer[8192];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Replacing the whole content drops the text gathered so far, so a partial file
                // never goes out as Read.
                content = result(SettingsFileStatus::ReadFailed, std::strerror(errno));
                break;
            }
            if (n == 0) break;
            content.text.append(buffer, static_cast<size_t>(n));
            // The file may grow while it is read, so the size seen by fstat is no bound. Checking
            // after each chunk keeps the text within one buffer of the limit.
            if (content.text.size() > static_cast<size_t>(kMaxSettingsFileBytes)) {
                content = result(SettingsFileStatus::NotAFile, "too large for a settings file");
                break;
            }
        }
    }
    ::close(fd);
    return content;
}

std::string settingsBackupPath(const std::string& path) {
    return path + ".bak";
}

// rename would silently replace an existing target, so a free name is looked for first:
// "a.corrupt-1700000000", then the same with "-2", then "-3". lstat makes a dangling link count as
// taken too.
std::string moveSettingsFileAside(const std::string& path) {
    const std::string base =
        path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    struct stat info {};
    for (int n = 2; ::lstat(target.c_str(), &info) == 0 && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    return ::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

// The folder is locked rather than the file because each save renames a new file into place, and a
// lock on the old one would not stop a process that opens the new one.
SettingsFolderLock::SettingsFolderLock(const std::string& path) {
    std::string folder = directoryOf(path);
    if (folder.empty()) folder = ".";
    _fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (_fd < 0) return;
    int status = 0;
    // A signal can interrupt the wait, so it starts again; any other error leaves the descriptor
    // open but the lock not held.
    do {
        status = ::flock(_fd, LOCK_EX);
    } while (status != 0 && errno == EINTR);
    _held = status == 0;
}

SettingsFolderLock::~SettingsFolderLock() {
    if (_fd < 0) return;
    if (_held) ::flock(_fd, LOCK_UN);
    ::close(_fd);
}

bool saveSettingsFile(const std::string& path, std::string_view content, std::string& reason,
                      std::string& warning) {
    warning.clear();
    // Declared before the replacement and so destroyed after it: the lock covers the whole save.
    SettingsFolderLock lock(path);
    // Under the lock no other save is half-way, so any temporary here is a dead writer's.
    if (lock.isHeld()) {
        removeStaleTemporaries(path);
        removeStaleTemporaries(settingsBackupPath(path));
    }

    AtomicReplacement replacement(path);
    // Returning here, before the backup is touched, keeps the old pair of files intact when the
    // disk is full, for example.
    if (!replacement.write(content, reason)) return false;

    // The file about to be replaced becomes the backup, but only if it is a good one: a
    // damaged file must not push out the last good backup.
    const SettingsFileContent current = readSettingsFile(path);
    SettingEntries ignored;
    std::string why;
    // With no current file, as on a first save, there is nothing to copy and no warning. A failed
    // copy only warns, and the commit still goes ahead.
    if (current.status == SettingsFileStatus::Read && readSettings(current.text, ignored, why) &&
        !writeFileAtomically(settingsBackupPath(path), current.text, why)) {
        warning = "no backup made: " + why;
    }
    return replacement.commit(reason);
}

}  // namespace engine
