#pragma once
// FileSource over the local file system (desktop, tests, tools).

#include "engine/io/FileSource.h"

namespace engine {

class DiskFileSource final : public FileSource {
public:
    /// Files larger than this are refused rather than read, whatever the caller's cap (bytes).
    static constexpr std::uint64_t kMaxFileBytes = 512ull * 1024 * 1024;

    bool isFile(const std::string& path) const override;
    bool readAll(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                 std::string& reason) const override;
    std::string absoluteRoot(const std::string& path) const override;
};

}  // namespace engine
