#pragma once
// Collects log lines for the length of a test scope and restores the stderr sink after.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace qvtest {

class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string tag;
        std::string message;
    };

    LogCapture() {
        engine::setLogSink(
            [this](engine::LogLevel level, std::string_view tag, std::string_view message) {
                _lines.push_back({level, std::string(tag), std::string(message)});
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    /// Warning and error lines.
    size_t problemCount() const {
        size_t count = 0;
        for (const Line& line : _lines) count += line.level >= engine::LogLevel::Warning ? 1 : 0;
        return count;
    }
    bool contains(std::string_view text) const {
        for (const Line& line : _lines) {
            if (line.message.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
};

}  // namespace qvtest
