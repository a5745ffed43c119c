/*
 * Checks where a message box ends up: in the log by default, in an installed presenter while one
 * is set, and in the log again when the desktop presenter has no display. The presenter is a
 * process-wide setting, so the fixture clears it after each test.
 */
#include "engine/platform/MessageBox.h"
#include "platform/desktop/services/SdlMessageBoxPresenter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using qvtest::LogCapture;

namespace {

class MessageBoxTest : public testing::Test {
protected:
    void TearDown() override { engine::setMessageBoxPresenter(nullptr); }
};

TEST_F(MessageBoxTest, DefaultPresenterWritesOneInfoLine) {
    LogCapture log;
    // The texts the game shows when a rewarded video cannot start.
    engine::showMessageBox("接続を確認してお試しください。",
                           "インターネットに\n接続できませんでした。");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines()[0].tag, "messagebox");
    // The title's line break has become a space, which keeps the entry on one line, and the title
    // precedes the message although it is the second argument.
    EXPECT_EQ(log.lines()[0].message,
              "インターネットに 接続できませんでした。: 接続を確認してお試しください。");
}

TEST_F(MessageBoxTest, InstalledPresenterGetsMessageAndTitleUntilReset) {
    struct Recording : engine::MessageBoxPresenter {
        // Points to a list owned by the test, because the presenter itself is handed over to the
        // engine and the list is still read after the reset.
        std::vector<std::pair<std::string, std::string>>* shown;
        explicit Recording(std::vector<std::pair<std::string, std::string>>* out) : shown(out) {}
        void showMessageBox(const std::string& message, const std::string& title) override {
            shown->emplace_back(message, title);
        }
    };
    std::vector<std::pair<std::string, std::string>> shown;
    engine::setMessageBoxPresenter(std::make_unique<Recording>(&shown));
    LogCapture log;
    engine::showMessageBox("message", "title");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("message"), std::string("title")));
    // An installed presenter replaces the logging one; the text must not go to both.
    EXPECT_TRUE(log.lines().empty());

    engine::setMessageBoxPresenter(nullptr);
    engine::showMessageBox("message", "title");
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u) << "null restores the logging presenter";
}

// Without a place to show a dialog the desktop presenter must fall back to the log and
// return at once (a blocked test would mean a dialog waiting for a click).
TEST_F(MessageBoxTest, DesktopPresenterFallsBackToTheLogWithoutADisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    desktop::SdlMessageBoxPresenter presenter;
    // The pass without video has to come first, since the other one starts the video system and
    // leaves it running until after the loop.
    for (const bool videoUp : {false, true}) {
        SCOPED_TRACE(videoUp ? "dummy video driver" : "no video system");
        if (videoUp) {
            // The dummy driver starts without a display, so video counts as running although no
            // dialog can be shown.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        }
        LogCapture log;
        presenter.showMessageBox("message", "title");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].message, "title: message");
    }
    // Balances the initialisation made in the second pass, before SDL as a whole is closed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace
