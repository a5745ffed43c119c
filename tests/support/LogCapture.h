#pragma once
// Collects log lines for the length of a test scope and restores the platform sink after.
// The one capture every test uses: keep everything (the default) or only lines at or above
// a level, e.g. `LogCapture log(engine::LogLevel::Warning)` for a reader's problem lines.

#include <cstddef>
#include <ostream>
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

        /// "tag: message", as the platform sink writes it.
        std::string text() const { return tag + ": " + message; }
        friend std::ostream& operator<<(std::ostream& out, const Line& line) {
            return out << line.text();
        }
    };

    /// Keeps the lines of `least` or worse.
    explicit LogCapture(engine::LogLevel least = engine::LogLevel::Debug) {
        engine::setLogSink(
            [this, least](engine::LogLevel level, std::string_view tag, std::string_view message) {
                if (level >= least)
                    _lines.push_back({level, std::string(tag), std::string(message)});
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    /// Kept lines of `level` or worse.
    std::vector<Line> atLeast(engine::LogLevel level) const {
        std::vector<Line> found;
        for (const Line& line : _lines) {
            if (line.level >= level) found.push_back(line);
        }
        return found;
    }
    /// Warning and error lines.
    size_t problemCount() const { return atLeast(engine::LogLevel::Warning).size(); }
    /// Whether a kept line's message contains `text`.
    bool contains(std::string_view text) const {
        for (const Line& line : _lines) {
            if (line.message.find(text) != std::string::npos) return true;
        }
        return false;
    }
    /// Every kept line as text, one a line: for a failure message.
    std::string joined() const {
        std::string all;
        for (const Line& line : _lines) all += line.text() + "\n";
        return all;
    }
    void clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
};

}  // namespace qvtest
