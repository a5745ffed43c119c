/*
 * Formats each log line into a fixed buffer, counts it if it is a warning or error, and hands it
 * to the installed sink or else to the platform log. A failed assert takes the same path first, so
 * it counts as a problem too, and then goes to the assert handler or the build's default. The
 * counter is atomic, but the sink and handler are plain shared state, so replace them while no
 * other thread is logging.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

// A function-local static is built on first use, so a line logged from another file's static
// initialiser still finds a constructed sink.
LogSink& sink() {
    static LogSink current;
    return current;
}

std::atomic<int> problemCount{0};

AssertHandler& assertHandler() {
    static AssertHandler current;
    return current;
}

// The Android branch below never calls this, hence maybe_unused.
[[maybe_unused]] const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

/// The platform's own log: logcat on a phone, standard error everywhere else.
void writePlatformLog(LogLevel level, const char* tag, std::string_view message) {
#ifdef __ANDROID__
    const int priority = level == LogLevel::Debug     ? ANDROID_LOG_DEBUG
                         : level == LogLevel::Info    ? ANDROID_LOG_INFO
                         : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                      : ANDROID_LOG_ERROR;
    // The precision bounds the print by the view's length, as a string_view need not end in a zero
    // byte.
    __android_log_print(priority, tag, "%.*s", static_cast<int>(message.size()), message.data());
#else
    std::fprintf(stderr, "%s/%s: %.*s\n", levelName(level), tag, static_cast<int>(message.size()),
                 message.data());
#endif
}

}  // namespace

void setLogSink(LogSink newSink) {
    sink() = std::move(newSink);
}

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // The result is the length the whole line needed, not what fitted: a 2000-character line
    // returns 2000 and is cut to the 1023 characters stored before the terminator. A negative
    // result, a formatting error, gives an empty message.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string_view message(buffer,
                             written < 0 ? 0 : std::min<size_t>(written, sizeof buffer - 1));

    // Counting comes before the sink, so a replaced sink cannot hide a problem from the count.
    if (level == LogLevel::Warning || level == LogLevel::Error) ++problemCount;
    if (sink()) {
        sink()(level, tag, message);
        return;
    }
    writePlatformLog(level, tag, message);
}

int loggedProblemCount() {
    return problemCount.load();
}
void resetLoggedProblemCount() {
    problemCount = 0;
}

void setAssertHandler(AssertHandler handler) {
    assertHandler() = std::move(handler);
}

bool assertsAbort() {
#if defined(QV_ASSERTS_ABORT) && QV_ASSERTS_ABORT
    return true;
#else
    return false;
#endif
}

void assertFailed(const char* expression, const char* file, int line, const char* message) {
    // The file's own name is enough to find the line, and keeps build paths out of logs.
    const char* slash = std::strrchr(file, '/');
    logMessage(LogLevel::Error, "assert", "%s:%d: %s (%s)", slash ? slash + 1 : file, line, message,
               expression);
    // An installed handler takes the place of the abort: if it returns, execution carries on even
    // in builds where asserts abort.
    if (assertHandler()) {
        assertHandler()(expression, file, line, message);
    } else if (assertsAbort()) {
        std::abort();
    }
}

}  // namespace engine
