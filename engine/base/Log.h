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
/// desktop executable's --fail-on-warning exits non-zero when it is not 0.
int loggedProblemCount();
void resetLoggedProblemCount();

/// What a broken `QV_ASSERT` does after its error line; tests install one to see the mistake
/// caught without the process ending.
using AssertHandler =
    std::function<void(const char* expression, const char* file, int line, const char* message)>;

/// Replaces the handler; an empty function restores the default: abort in builds with
/// asserts on (all but Release and MinSizeRel, unless the build says otherwise), carry on in
/// the others.
void setAssertHandler(AssertHandler handler);

/// True when a broken `QV_ASSERT` ends the process by default in this build.
bool assertsAbort();

/// Logs one error line for a broken caller invariant and hands it to the assert handler.
void assertFailed(const char* expression, const char* file, int line, const char* message);

}  // namespace engine

#define QV_LOGD(tag, ...) ::engine::logMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define QV_LOGI(tag, ...) ::engine::logMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define QV_LOGW(tag, ...) ::engine::logMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define QV_LOGE(tag, ...) ::engine::logMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)

/// For a caller's programming mistake (a null child, a node added twice), never for bad input
/// from files or the host, which gets one log line and a recovery. Evaluates to `cond` in
/// every build, so the caller still recovers where the assert does not abort:
///     if (!QV_ASSERT(child != nullptr, "addChild: null child")) return;
#define QV_ASSERT(cond, message) \
    (static_cast<bool>(cond)     \
         ? true                  \
         : (::engine::assertFailed(#cond, __FILE__, __LINE__, message), false))
