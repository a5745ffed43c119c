#pragma once
// Where FileUtils reads from. The desktop reads the disk; a phone build puts its asset
// manager behind the same interface without touching any caller.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {

class FileSource {
public:
    virtual ~FileSource() = default;

    /// True when `path` names an existing regular file that can be opened.
    virtual bool isFile(const std::string& path) const = 0;

    /// For a reader without a cap of its own: any size the source accepts.
    static constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

    /// Reads the whole file into `out`. A file larger than `maxBytes` is refused before any
    /// of it is read, so a reader with a cap never holds more than it would take. On failure
    /// returns false, leaves `out` empty and puts a short reason (no file name) in `reason`.
    virtual bool readAll(const std::string& path, std::uint64_t maxBytes,
                         std::vector<std::uint8_t>& out, std::string& reason) const = 0;

    /// For implementations: true when a file of `size` bytes may be read under `maxBytes`,
    /// else false with the reason set.
    static bool fitsCap(std::uint64_t size, std::uint64_t maxBytes, std::string& reason) {
        if (size <= maxBytes) return true;
        reason =
            "too large: " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
        return false;
    }

    /// Makes a relative resource root absolute so that the full paths FileUtils hands out
    /// resolve again unchanged. Sources without a working directory return `path` as is.
    virtual std::string absoluteRoot(const std::string& path) const { return path; }
};

}  // namespace engine
