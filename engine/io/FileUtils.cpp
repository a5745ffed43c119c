/*
 * Turns resource names into full paths, loads files through a replaceable source and finds the
 * folder for written files. Lookups go through `resolve`, which tries the search paths, then the
 * root, and remembers what it found; the setters that affect this call `forgetLookups` first.
 * `getStringFromFile` builds on `getDataFromFile`, which builds on `fullPathForFilename`. The
 * writable folder is separate: `getWritablePath` works it out and creates it on each call, without
 * the source.
 */
#include "engine/io/FileUtils.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/DiskFileSource.h"
#include "engine/io/Path.h"

namespace engine {
namespace {

constexpr const char* kTag = "fileutils";
constexpr const char* kDefaultResourceRoot = "Resources";
constexpr const char* kAppFolder = "quindlevarsol";

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// mkdir -p; true when `path` ends up an existing directory.
bool makeDirectories(const std::string& path) {
    // Creates one prefix after another: `/a/b` gives an empty part, which is skipped, then `/a`,
    // then `/a/b`. A prefix that already exists does not stop the loop.
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat info {};
    // `mkdir` also reports `EEXIST` when a plain file has the name, so only this check proves that
    // a folder is there.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();  // never destroyed: used until exit
    return instance;
}

FileUtils::FileUtils() {
    reset();
}

void FileUtils::reset() {
    forgetLookups();
    _source = std::make_unique<DiskFileSource>();
    _resourceRoot = kDefaultResourceRoot;
    _searchPaths.clear();
    _writablePathOverride.clear();
}

void FileUtils::setFileSource(std::unique_ptr<FileSource> source) {
    forgetLookups();
    // Null brings back the disk source, so the other methods can use `_source` without a check.
    _source = source ? std::move(source) : std::make_unique<DiskFileSource>();
}

void FileUtils::setResourceRoot(std::string root) {
    forgetLookups();
    _resourceRoot = std::move(root);
}

// Both caches depend on the source and the root, and the resolved paths on the search paths too; a
// kept entry would go on pointing at the old place.
void FileUtils::forgetLookups() {
    _absoluteRoot.reset();
    _resolvedPaths.clear();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    forgetLookups();
    _searchPaths = std::move(paths);
}

std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return {};
    // Asking the working directory costs a system call: once per root is enough.
    if (!_absoluteRoot) _absoluteRoot = _source->absoluteRoot(_resourceRoot);
    const std::string& root = *_absoluteRoot;
    // Only hits are stored, so a file that appears after a failed lookup is found next time. A
    // stored hit is returned without asking the source again until `forgetLookups` runs.
    if (auto found = _resolvedPaths.find(name); found != _resolvedPaths.end()) return found->second;
    std::string path;
    if (isAbsolutePath(name)) {
        if (_source->isFile(name)) path = name;
    } else {
        // The first match in list order wins and the root itself comes last. With root `/r` and
        // search path `hd`, `a.png` is tried as `/r/hd/a.png`, then `/r/a.png`.
        for (const auto& searchPath : _searchPaths) {
            std::string candidate = joinPath(joinPath(root, searchPath), name);
            if (_source->isFile(candidate)) {
                path = std::move(candidate);
                break;
            }
        }
        if (path.empty()) {
            std::string candidate = joinPath(root, name);
            if (_source->isFile(candidate)) path = std::move(candidate);
        }
    }
    if (!path.empty()) _resolvedPaths.emplace(name, path);
    return path;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string path = resolve(name);
    if (path.empty()) QV_LOGW(kTag, "%s: not found", name.empty() ? "(empty name)" : name.c_str());
    return path;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !resolve(name).empty();
}

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(const std::string& name,
                                                                    std::uint64_t maxBytes) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    // An empty file that reads without error gives an empty vector; `nullopt` is kept for a
    // missing, refused or unreadable one.
    if (!_source->readAll(path, maxBytes, bytes, reason)) {
        QV_LOGW(kTag, "%s: cannot read: %s", name.c_str(), reason.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name,
                                                        std::uint64_t maxBytes) const {
    auto bytes = getDataFromFile(name, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void FileUtils::setWritablePath(std::string path) {
    _writablePathOverride = std::move(path);
}

std::string FileUtils::getWritablePath() const {
    // Each later choice is tried only while `path` is still empty. With no override and only
    // `HOME=/home/u` set, the result is `/home/u/.local/share/` plus `kAppFolder` and a final
    // slash.
    std::string path = _writablePathOverride;
    if (path.empty()) path = environment("QUINDLEVARSOL_DATA_DIR");
    if (path.empty()) {
        // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
        const std::string xdg = environment("XDG_DATA_HOME");
        if (isAbsolutePath(xdg)) path = joinPath(xdg, kAppFolder);
    }
    if (path.empty()) {
        const std::string home = environment("HOME");
        if (!home.empty()) path = joinPath(home, std::string(".local/share/") + kAppFolder);
    }
    if (path.empty()) {
        QV_LOGE(
            kTag,
            "no writable folder: neither QUINDLEVARSOL_DATA_DIR, XDG_DATA_HOME nor HOME is set");
        return {};
    }
    if (!makeDirectories(path)) {
        QV_LOGE(kTag, "%s: cannot create the writable folder: %s", path.c_str(),
                std::strerror(errno));
        return {};
    }
    // `writableFilePath` appends the file name directly, so the slash must be there.
    return withTrailingSlash(path);
}

std::string FileUtils::writableFilePath(const std::string& fileName) const {
    // Checked before the folder is worked out, so a refused name creates nothing on disk.
    if (!isPlainFileName(fileName)) {
        QV_LOGE(kTag, "refusing to write '%s': not a plain file name", fileName.c_str());
        return {};
    }
    const std::string folder = getWritablePath();
    return folder.empty() ? std::string() : folder + fileName;
}

}  // namespace engine
