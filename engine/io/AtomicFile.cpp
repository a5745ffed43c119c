/*
 * Builds a file's new content under a temporary name beside it, then renames it into place.
 * `AtomicReplacement` needs `write` before `commit`; `_temporary` links the two, naming the file
 * still to be published or deleted. A failed step deletes that file, and the destructor does so
 * when no commit took place. `writeFileAtomically` runs both steps, while `removeStaleTemporaries`
 * finds leftovers by the name prefix that `write` uses.
 */
#include "engine/io/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/io/Path.h"

namespace engine {
namespace {

// Without this a write past the file-size limit kills the process before the write can
// report EFBIG. A handler someone else installed is left alone.
void ignoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

// False with errno set (a write that stops short without an error reports ENOSPC).
bool writeAll(int fd, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        // A write may take fewer bytes than asked, so the next one continues from `done`; one
        // interrupted by a signal before it wrote anything is repeated.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOrDot(const std::string& path) {
    const std::string folder = directoryOf(path);
    // An empty name cannot be opened as a folder, so a bare file name is looked up in `.`.
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

AtomicReplacement::AtomicReplacement(std::string target) : _target(std::move(target)) {}

AtomicReplacement::~AtomicReplacement() {
    if (!_temporary.empty()) ::unlink(_temporary.c_str());
}

bool AtomicReplacement::write(std::string_view content, std::string& reason) {
    ignoreFileSizeSignal();
    // A second `write` replaces the first: once `_temporary` is overwritten, nothing would
    // remember the earlier file and it would stay on disk.
    if (!_temporary.empty()) ::unlink(_temporary.c_str());
    std::string pattern = joinPath(directoryOf(_target), temporaryPrefixFor(_target) + "XXXXXX");
    // Fills in the six X of `pattern` in place, so `pattern` holds the real name only after this
    // call.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        _temporary.clear();
        reason = "cannot create a temporary file beside " + fileNameOf(_target) + ": " +
                 std::strerror(errno);
        return false;
    }
    _temporary = pattern;
    // The sync must come before the rename, or a power cut could leave the target's name on
    // incomplete data. `errno` is saved next because `close` may overwrite it.
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        reason = "cannot write " + fileNameOf(_temporary) + ": " +
                 std::strerror(written ? errno : writeErrno);
        ::unlink(_temporary.c_str());
        _temporary.clear();
        return false;
    }
    return true;
}

bool AtomicReplacement::commit(std::string& reason) {
    if (_temporary.empty()) {
        reason = "nothing was written";
        return false;
    }
    if (::rename(_temporary.c_str(), _target.c_str()) != 0) {
        reason = "cannot rename over " + fileNameOf(_target) + ": " + std::strerror(errno);
        ::unlink(_temporary.c_str());
        _temporary.clear();
        return false;
    }
    // After the rename the temporary name no longer exists, so the destructor must find nothing to
    // delete.
    _temporary.clear();
    syncFolder(directoryOf(_target));
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& reason) {
    AtomicReplacement replacement(path);
    return replacement.write(content, reason) && replacement.commit(reason);
}

std::string temporaryPrefixFor(const std::string& target) {
    return fileNameOf(target) + ".tmp-";
}

void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOrDot(target);
    const std::string prefix = temporaryPrefixFor(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        // For `save.dat` the prefix is `save.dat.tmp-`, so the target itself never matches.
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void syncFolder(const std::string& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine
