#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

LogSink& sink() {
    static LogSink current;
    return current;
}

std::atomic<int> problemCount{0};

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

void setLogSink(LogSink newSink) { sink() = std::move(newSink); }

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string_view message(buffer, written < 0 ? 0 : std::min<size_t>(written, sizeof buffer - 1));

    if (level == LogLevel::Warning || level == LogLevel::Error) ++problemCount;
    if (sink()) {
        sink()(level, tag, message);
        return;
    }
    std::fprintf(stderr, "%s/%s: %.*s\n", levelName(level), tag, static_cast<int>(message.size()),
                 message.data());
}

int loggedProblemCount() { return problemCount.load(); }
void resetLoggedProblemCount() { problemCount = 0; }

void assertFailed(const char* expression, const char* file, int line, const char* message) {
    logMessage(LogLevel::Error, "assert", "%s:%d: %s (%s)", file, line, message, expression);
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace engine
