#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "engine/io/Path.h"

namespace engine {
namespace {

bool writeAll(int fd, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& reason) {
    // One fixed temporary name per target: a writer killed half-way leaves at most this
    // one stray file, which the next write truncates and reuses.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason =
            std::string("cannot create ") + fileNameOf(temporary) + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        reason = std::string("cannot write ") + fileNameOf(temporary) + ": " +
                 std::strerror(written ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        reason =
            std::string("cannot rename over ") + fileNameOf(path) + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Makes the rename itself survive a power cut.
    std::string folder = directoryOf(path);
    if (folder.empty()) folder = ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine
