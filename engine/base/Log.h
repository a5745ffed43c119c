#pragma once
// Tagged log lines and the assert hook. Lines go to a sink the platform can replace
// (stderr on the desktop, the Android log on a phone).

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// Receives one finished line (no trailing newline). Without one, lines go to the platform
/// log: the Android log on a phone, stderr everywhere else.
using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view message)>;

/// Replaces the sink; an empty function restores the platform log.
void setLogSink(LogSink sink);

/// Formats with printf rules and hands one line to the sink.
void logMessage(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// Number of warning and error lines logged since start (or since the last reset); the
/// headless runs use it to fail on any warning.
int loggedProblemCount();
void resetLoggedProblemCount();

/// Called when an engine invariant is broken by its caller. Logs and aborts in debug
/// builds; logs and carries on in release builds.
void assertFailed(const char* expression, const char* file, int line, const char* message);

}  // namespace engine

#define QV_LOGD(tag, ...) ::engine::logMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define QV_LOGI(tag, ...) ::engine::logMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define QV_LOGW(tag, ...) ::engine::logMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define QV_LOGE(tag, ...) ::engine::logMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)

#define QV_ASSERT(cond, message) \
    ((cond) ? (void)0 : ::engine::assertFailed(#cond, __FILE__, __LINE__, message))
