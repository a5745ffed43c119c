/*
 * Turns the window's size and full screen flag into a settings file and back, and merges what was
 * kept with the command line at launch. A read passes a size cap, the settings parser and a range
 * check; failing any of them gives nothing, which chooseLaunchWindow treats like a first launch.
 */
#include "platform/desktop/shell/WindowState.h"

#include <fstream>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/SettingsFormat.h"
#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/FrameFit.h"

namespace desktop {
namespace {

constexpr const char* kTag = "shell";
constexpr std::streamsize kMaxFileBytes = 64 * 1024;  // a few lines; more is not ours

bool acceptableSide(int pixels) {
    return pixels >= 16 && pixels <= 8192;
}

// Null both when the key is absent and when its value has another type, since get_if checks the
// held type: a width stored as a bool counts as no width.
template <typename T>
const T* entry(const engine::SettingEntries& entries, const char* key) {
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

std::optional<WindowState> readWindowState(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;  // first launch
    // One byte more than the limit is asked for: a file of 65536 bytes is accepted, while one of
    // 65537 or more fills the buffer and is refused without being read whole.
    std::string text(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
        QV_LOGW(kTag, "%s: too large to be a window file; the window opens at its default size",
                path.c_str());
        return std::nullopt;
    }
    engine::SettingEntries entries;
    std::string reason;
    if (!engine::readSettings(text, entries, reason)) {
        QV_LOGW(kTag, "%s: unreadable (%s); the window opens at its default size", path.c_str(),
                reason.c_str());
        return std::nullopt;
    }
    const int* width = entry<int>(entries, "width");
    const int* height = entry<int>(entries, "height");
    const bool* fullscreen = entry<bool>(entries, "fullscreen");
    // The null tests must come before the dereferences. A missing fullscreen entry is no reason to
    // refuse; it reads as false below.
    if (!width || !height || !acceptableSide(*width) || !acceptableSide(*height)) {
        QV_LOGW(kTag,
                "%s: no window size of 16 to 8192 pixels; the window opens at its default size",
                path.c_str());
        return std::nullopt;
    }
    return WindowState{*width, *height, fullscreen && *fullscreen};
}

bool writeWindowState(const std::string& path, const WindowState& state) {
    const engine::SettingEntries entries{
        {"width", state.width}, {"height", state.height}, {"fullscreen", state.fullscreen}};
    std::string reason;
    if (!engine::writeFileAtomically(path, engine::writeSettings(entries), reason)) {
        QV_LOGW(kTag, "%s: the window's size could not be kept: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

WindowState chooseLaunchWindow(const Options& options, const std::optional<WindowState>& kept) {
    WindowState state;
    if (kept) state = *kept;
    // Without a kept state the options' size is used even when --size was not given. A kept full
    // screen flag survives --size, and --fullscreen can only turn it on.
    if (options.sizeGiven || !kept) {
        state.width = options.width;
        state.height = options.height;
    }
    if (options.fullscreen) state.fullscreen = true;
    // turnToLandscape changes both sides in place, so the asked size is copied first for the log
    // line.
    const int askedWidth = state.width, askedHeight = state.height;
    if (turnToLandscape(state.width, state.height)) {
        QV_LOGI(kTag,
                "%s %d x %d is taller than wide; the game is landscape, so it runs as the same "
                "phone turned, %d x %d",
                options.sizeGiven ? "--size" : "the last window's size", askedWidth, askedHeight,
                state.width, state.height);
    }
    return state;
}

}  // namespace desktop
