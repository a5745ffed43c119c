#pragma once
// Finds and reads the game's files. A name is tried under each search path in order, each
// relative to the resource root, and then under the resource root itself, so that both
// "main_line_2_2.png" (in images/) and "data/samplelc1.tmx" resolve. Full paths handed out
// are absolute, so passing one back in resolves to itself: a relative root is made
// absolute against the working directory at the first lookup after the root, the search
// paths or the file source were set, and stays so until one of them is set again. Names
// are the game's own: absolute names and "../" in names are taken as given.
//
// A name once found is remembered with its full path until the search paths, the root or
// the file source change: every sprite and sound of the game asks for the same few names
// again and again. Misses are not remembered, so a file that appears later is found.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/FileSource.h"

namespace engine {

class FileUtils {
public:
    /// The one instance, created on first use and never destroyed before exit.
    static FileUtils* getInstance();

    /// Replaces where files are read from; null restores the disk. Takes ownership.
    void setFileSource(std::unique_ptr<FileSource> source);
    const FileSource& getFileSource() const { return *_source; }

    /// Folder the search paths are relative to; default "Resources" (relative to the
    /// working directory). The desktop shell sets it from its command line.
    void setResourceRoot(std::string root);
    const std::string& getResourceRoot() const { return _resourceRoot; }

    /// Replaces the search paths as a whole (tried in order). Default: none.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    /// Full path of `name`, or "" when no candidate exists (then one log line names it).
    std::string fullPathForFilename(const std::string& name) const;
    /// Whether `name` resolves; logs nothing (asking is not an error).
    bool isFileExist(const std::string& name) const;

    /// Whole content of `name` (resolved as above); nullopt and one log line when it is
    /// missing, unreadable or larger than `maxBytes` (then none of it is read).
    std::optional<std::vector<std::uint8_t>> getDataFromFile(
        const std::string& name, std::uint64_t maxBytes = FileSource::kAnySize) const;
    std::optional<std::string> getStringFromFile(
        const std::string& name, std::uint64_t maxBytes = FileSource::kAnySize) const;

    /// Folder for files the game writes, with a trailing '/'. Chosen, first match wins:
    /// `setWritablePath`, $QUINDLEVARSOL_DATA_DIR, $XDG_DATA_HOME/quindlevarsol/,
    /// $HOME/.local/share/quindlevarsol/. Created (mode 0700) on demand; "" and one log
    /// line when it cannot be created.
    std::string getWritablePath() const;
    /// Overrides the writable folder (the shell's --data-dir); "" returns to the default.
    void setWritablePath(std::string path);

    /// `fileName` under the writable path, or "" (one log line) when `fileName` is not a
    /// plain file name (no '/', no ".."), so outside input can never pick the folder.
    std::string writableFilePath(const std::string& fileName) const;

    /// Back to the defaults above (tests).
    void reset();

private:
    FileUtils();
    std::string resolve(const std::string& name) const;
    /// Drops the absolute root and the names found under it (where to look has changed).
    void forgetLookups();

    std::unique_ptr<FileSource> _source;
    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePathOverride;
    // The root made absolute, and the names found under it -> their full paths; both are
    // dropped when the root, the search paths or the source change.
    mutable std::optional<std::string> _absoluteRoot;
    mutable std::unordered_map<std::string, std::string> _resolvedPaths;
};

}  // namespace engine
