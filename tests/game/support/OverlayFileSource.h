#pragma once
// A file source for tests that serve a few files of their own: the disk, except for files
// whose full path ends with one of the given names, whose content the test supplies.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/io/DiskFileSource.h"

namespace qvtest {

class OverlayFileSource final : public engine::FileSource {
public:
    std::map<std::string, std::string> files;  // path suffix -> content

    bool isFile(const std::string& path) const override {
        return overlay(path) || _disk.isFile(path);
    }
    bool readAll(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                 std::string& reason) const override {
        if (const std::string* content = overlay(path)) {
            if (!fitsCap(content->size(), maxBytes, reason)) return false;
            out.assign(content->begin(), content->end());
            return true;
        }
        return _disk.readAll(path, maxBytes, out, reason);
    }
    std::string absoluteRoot(const std::string& path) const override {
        return _disk.absoluteRoot(path);
    }

private:
    const std::string* overlay(const std::string& path) const {
        for (const auto& [suffix, content] : files)
            if (path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return &content;
        return nullptr;
    }
    engine::DiskFileSource _disk;
};

}  // namespace qvtest
