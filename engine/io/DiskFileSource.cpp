/*
 * Reads whole files through POSIX calls and reports failures as short reasons. `readAll` checks
 * type and size on the open descriptor before it sizes the buffer, then loops until the buffer is
 * full or the file ends.
 */
#include "engine/io/DiskFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/io/Path.h"

namespace engine {

bool DiskFileSource::isFile(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DiskFileSource::readAll(const std::string& path, std::uint64_t maxBytes,
                             std::vector<std::uint8_t>& out, std::string& reason) const {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening a folder for reading can succeed, so the type is checked here. Asking the descriptor
    // instead of the path makes the answer apply to the very file being read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        ::close(fd);
        return false;
    }
    // The smaller cap wins, so `kAnySize` still stops at `kMaxFileBytes`. This runs before
    // `resize`, so a refused file costs no buffer.
    if (!fitsCap(static_cast<std::uint64_t>(info.st_size), std::min(maxBytes, kMaxFileBytes),
                 reason)) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            out.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;  // the file shrank while we read it: keep what is there
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    ::close(fd);
    return true;
}

std::string DiskFileSource::absoluteRoot(const std::string& path) const {
    if (isAbsolutePath(path)) return path;
    char buffer[4096];
    // If the working directory cannot be read, the root stays relative.
    if (::getcwd(buffer, sizeof buffer) == nullptr) return path;
    return joinPath(buffer, path == "." ? std::string_view() : std::string_view(path));
}

}  // namespace engine
