/*
 * Starts the system browser on a link and encodes text so that it fits inside one. openInBrowser
 * looks for the opener on the PATH before it forks, because a failed exec in the grandchild can no
 * longer be reported to the caller. It then waits only for the short-lived first child, whose exit
 * status tells whether the second fork worked.
 */
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "platform/desktop/host/DesktopHost.h"

namespace desktop {
namespace {

constexpr const char* kTag = "host";
constexpr const char* kOpener = "xdg-open";

// Splits PATH at the colons. An empty entry stands for the current directory, so "/usr/bin::/bin"
// tries /usr/bin, "." and /bin in that order.
bool isOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, since a plain char may be negative and byte >> 4 would then index outside
        // kHex. A space (0x20) gives "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

bool openInBrowser(const std::string& url) {
    if (!isOnPath(kOpener)) {
        QV_LOGW(kTag, "cannot open %s: %s is not installed", url.c_str(), kOpener);
        return false;
    }
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls are allowed.
    char* const argv[] = {const_cast<char*>(kOpener), const_cast<char*>(url.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        QV_LOGW(kTag, "cannot open %s: fork failed (errno %d)", url.c_str(), errno);
        return false;
    }
    if (child == 0) {
        // The intermediate child exits at once so the browser is adopted by init and the
        // game never leaves a zombie behind.
        const pid_t opener = fork();
        if (opener == 0) {
            // A session of its own keeps the browser from being hung up along with the game's
            // terminal.
            setsid();
            execvp(kOpener, argv);
            // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers
            // copied from the game.
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QV_LOGW(kTag, "cannot open %s: could not start %s", url.c_str(), kOpener);
        return false;
    }
    QV_LOGI(kTag, "opened %s", url.c_str());
    return true;
}

}  // namespace desktop
