#include "engine/io/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kTag = "settings";

// Settings files are small; anything bigger than this is not one of ours.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const std::string& path, std::string& out, std::string& reason) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        reason = std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        reason = S_ISREG(info.st_mode) ? "too large" : "not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > static_cast<size_t>(kMaxFileBytes)) {
            reason = "too large";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Renames an unreadable file out of the way so that it is kept for inspection and the next
// flush does not overwrite it. Returns the new name, or "" when it could not be moved.
std::string moveAside(const std::string& path) {
    const std::string base =
        path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    struct stat info {};
    for (int n = 2; ::lstat(target.c_str(), &info) == 0 && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    return ::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

bool acceptableText(const std::string& text) {
    return text.find('\0') == std::string::npos;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = new UserDefault();  // never destroyed: used until exit
    return instance;
}

UserDefault::UserDefault(std::string filePath) : _requestedPath(std::move(filePath)) {}

void UserDefault::setFilePath(std::string filePath) {
    _requestedPath = std::move(filePath);
    _filePath.clear();
    _entries.clear();
    _loaded = false;
    _dirty = false;
}

const std::string& UserDefault::getFilePath() {
    ensureLoaded();
    return _filePath;
}

void UserDefault::ensureLoaded() {
    if (!_loaded) load();
}

void UserDefault::load() {
    _loaded = true;
    _entries.clear();
    _dirty = false;
    // writableFilePath logs when there is no writable folder; the store then lives in
    // memory only and every flush says so.
    _filePath = _requestedPath.empty() ? FileUtils::getInstance()->writableFilePath(kFileName)
                                       : _requestedPath;
    if (_filePath.empty()) return;

    std::string text, reason;
    const ReadResult result = readWholeFile(_filePath, text, reason);
    if (result == ReadResult::Missing) return;  // a fresh installation
    if (result == ReadResult::Ok && readSettings(text, _entries, reason)) return;

    const std::string aside = moveAside(_filePath);
    if (!aside.empty()) {
        QV_LOGE(kTag, "%s: unreadable (%s); moved aside to %s; starting from defaults",
                _filePath.c_str(), reason.c_str(), aside.c_str());
    } else {
        QV_LOGE(kTag, "%s: unreadable (%s) and cannot be moved aside (%s); starting from defaults",
                _filePath.c_str(), reason.c_str(), std::strerror(errno));
    }
}

template <typename T>
T UserDefault::get(const std::string& key, T defaultValue) {
    ensureLoaded();
    const auto found = _entries.find(key);
    if (found == _entries.end()) return defaultValue;
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;  // stored as another kind: the default
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    return get(key, defaultValue);
}
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    return get(key, defaultValue);
}
float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return get(key, defaultValue);
}
double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    return get(key, defaultValue);
}
std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    return get(key, defaultValue);
}

void UserDefault::store(const std::string& key, SettingValue value) {
    ensureLoaded();
    if (key.empty() || !acceptableText(key)) {
        QV_LOGE(kTag, "refusing a value for an empty key or a key with a NUL byte");
        return;
    }
    auto found = _entries.find(key);
    if (found != _entries.end() && found->second == value) return;
    _entries[key] = std::move(value);
    _dirty = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    store(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    store(key, value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        QV_LOGE(kTag, "%s: refusing a float that is not finite", key.c_str());
        return;
    }
    store(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    if (!std::isfinite(value)) {
        QV_LOGE(kTag, "%s: refusing a double that is not finite", key.c_str());
        return;
    }
    store(key, value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    if (!acceptableText(value)) {
        QV_LOGE(kTag, "%s: refusing a string with a NUL byte", key.c_str());
        return;
    }
    store(key, value);
}

bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    return _entries.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (_entries.erase(key) != 0) _dirty = true;
}

bool UserDefault::flush() {
    ensureLoaded();
    if (!_dirty) return true;
    if (_filePath.empty()) {
        QV_LOGE(kTag, "no writable folder: settings are not saved");
        return false;
    }
    std::string reason;
    if (!writeFileAtomically(_filePath, writeSettings(_entries), reason)) {
        QV_LOGE(kTag, "%s: not saved: %s", _filePath.c_str(), reason.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

}  // namespace engine
