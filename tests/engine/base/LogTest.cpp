// The assert hook and the problem count the headless runs fail on.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

int guarded(int* value) {
    // QV_ASSERT yields the result of its condition, so the function can leave with -1 before the
    // null pointer is read. This return is reached only where a failed assert does not abort.
    if (!QV_ASSERT(value != nullptr, "guarded: null value")) return -1;
    return *value;
}

TEST(Assert, ABrokenOneLogsOneErrorLineGoesToTheHandlerAndLetsTheCallerRecover) {
    qvtest::LogCapture log;
    qvtest::AssertCapture caught;
    int seven = 7;
    EXPECT_EQ(guarded(&seven), 7);
    EXPECT_EQ(caught.count(), 0u);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(guarded(nullptr), -1);
    ASSERT_EQ(caught.messages(), std::vector<std::string>{"guarded: null value"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].tag, "assert");
    // The log line adds the text of the condition in brackets, while the handler above received
    // the message alone.
    EXPECT_TRUE(log.contains("guarded: null value (value != nullptr)"));
}

TEST(AssertDeathTest, WithoutAHandlerABrokenOneAbortsWhereTheBuildSaysSo) {
    if (!engine::assertsAbort()) {
        // A build for players: one line, and the caller recovers.
        qvtest::LogCapture log;
        EXPECT_EQ(guarded(nullptr), -1);
        EXPECT_EQ(log.problemCount(), 1u);
        return;
    }
    // The call runs in a child process, so its abort does not end this run; the text is matched
    // against the child's stderr.
    EXPECT_DEATH(guarded(nullptr), "guarded: null value");
}

TEST(LogProblems, WarningsAndErrorsAreCountedAndOtherLinesAreNot) {
    qvtest::LogCapture log;
    // The count is global, so problems logged by earlier tests must be cleared before expecting 0
    // and then 2.
    engine::resetLoggedProblemCount();
    QV_LOGD("test", "debug %d", 1);
    QV_LOGI("test", "info");
    EXPECT_EQ(engine::loggedProblemCount(), 0);
    QV_LOGW("test", "warning");
    QV_LOGE("test", "error");
    EXPECT_EQ(engine::loggedProblemCount(), 2);
    engine::resetLoggedProblemCount();
    EXPECT_EQ(engine::loggedProblemCount(), 0);
}

}  // namespace
