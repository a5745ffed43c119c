#pragma once
// Where FileUtils reads from. The desktop reads the disk; a phone build puts its asset
// manager behind the same interface without touching any caller.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileSource {
public:
    virtual ~FileSource() = default;

    /// True when `path` names an existing regular file that can be opened.
    virtual bool isFile(const std::string& path) const = 0;

    /// Reads the whole file into `out`. On failure returns false, leaves `out` empty and
    /// puts a short reason (no file name) in `reason`.
    virtual bool readAll(const std::string& path, std::vector<std::uint8_t>& out,
                         std::string& reason) const = 0;

    /// Makes a relative resource root absolute so that the full paths FileUtils hands out
    /// resolve again unchanged. Sources without a working directory return `path` as is.
    virtual std::string absoluteRoot(const std::string& path) const { return path; }
};

}  // namespace engine
