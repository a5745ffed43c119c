#pragma once
// Collects log lines for the lifetime of the object, then restores the stderr sink.

#include "engine/base/Log.h"

#include <string>
#include <vector>

struct LoggedLine {
    engine::LogLevel level;
    std::string tag;
    std::string message;
};

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogLevel level, std::string_view tag, std::string_view message) {
                lines.push_back({level, std::string(tag), std::string(message)});
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines of `level` or worse.
    std::vector<LoggedLine> atLeast(engine::LogLevel level) const {
        std::vector<LoggedLine> found;
        for (const LoggedLine& line : lines) {
            if (line.level >= level) found.push_back(line);
        }
        return found;
    }

    std::vector<LoggedLine> lines;
};
