#pragma once
// Shared by the fuzz targets: quiet logging and a fixed in-memory file tree, so that file
// names inside an input never reach the disk.

#include <map>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/FileSource.h"
#include "engine/io/FileUtils.h"

namespace fuzzing {

class MemorySource final : public engine::FileSource {
public:
    std::map<std::string, std::string> files;

    bool isFile(const std::string& path) const override { return files.count(path) != 0; }
    bool readAll(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                 std::string& reason) const override {
        const auto found = files.find(path);
        if (found == files.end()) {
            reason = "no such file";
            return false;
        }
        if (!fitsCap(found->second.size(), maxBytes, reason)) return false;
        out.assign(found->second.begin(), found->second.end());
        return true;
    }
};

/// Once per process: drop log lines and read files from `files` only.
inline void setUp(std::map<std::string, std::string> files = {}) {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
    auto source = std::make_unique<MemorySource>();
    source->files = std::move(files);
    engine::FileUtils::getInstance()->setFileSource(std::move(source));
    engine::FileUtils::getInstance()->setResourceRoot("");
}

}  // namespace fuzzing
