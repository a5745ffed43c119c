#pragma once
// The window as the person left it: its size (window units, as --size takes it) and
// whether it was full screen. The shell keeps it in a file of its own in the settings
// folder, so the next launch opens the same way; the game's settings file holds only the
// game's keys. The file uses the settings store's format:
//
//   <settings version="1">
//     <bool key="fullscreen">false</bool>
//     <int key="height">900</int>
//     <int key="width">1600</int>
//   </settings>

#include <optional>
#include <string>

namespace desktop {

struct Options;

struct WindowState {
    int width = 1136;
    int height = 640;
    bool fullscreen = false;
};

/// The file's name in the settings folder.
inline constexpr const char* kWindowStateFileName = "window.xml";

/// The state kept in `path`; nothing when there is no file yet, and nothing with one log
/// line when it cannot be read or holds a size outside 16..8192.
std::optional<WindowState> readWindowState(const std::string& path);

/// Replaces `path` atomically; false with one log line when it cannot be written.
bool writeWindowState(const std::string& path, const WindowState& state);

/// How this launch opens the window: --size and --fullscreen where given, else as `kept`,
/// else the defaults. A size taller than wide is turned to landscape with one log line.
WindowState chooseLaunchWindow(const Options& options, const std::optional<WindowState>& kept);

}  // namespace desktop
