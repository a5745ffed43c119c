/*
 * Checks which services the desktop build picks for headless and normal runs, by testing the
 * dynamic type of the audio backend and by catching the log line of the message box.
 */
#include "platform/desktop/services/DesktopServices.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/platform/MessageBox.h"
#include "platform/desktop/services/SdlMixerAudioBackend.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using qvtest::LogCapture;

namespace {

TEST(DesktopServicesTest, HeadlessRunsGetTheSilentBackendAndTheLoggingMessageBox) {
    // The temporary backend lives until the end of the full expression, so the raw pointer is
    // still valid during the cast.
    EXPECT_NE(
        dynamic_cast<engine::NullAudioBackend*>(desktop::createDesktopAudioBackend(true).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<desktop::SdlMixerAudioBackend*>(
                  desktop::createDesktopAudioBackend(false).get()),
              nullptr);

    desktop::installDesktopServices(/*headless=*/true, nullptr);
    engine::AudioPlayer* player = engine::AudioPlayer::getInstance();
    EXPECT_NE(dynamic_cast<engine::NullAudioBackend*>(player->getBackend()), nullptr);
    // Starts after the installation, so only the message box line is counted.
    LogCapture log;
    engine::showMessageBox("message", "title");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "title: message");
    player->end();
}

}  // namespace
