// The settings-file reader on arbitrary bytes. Whatever it accepts must survive a write
// and a second read unchanged.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/io/SettingsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzzing::setUp();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SettingEntries entries;
    std::string reason;
    if (!engine::readSettings(text, entries, reason)) return 0;
    for (const auto& [key, value] : entries) {
        if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) __builtin_trap();
        if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d))
            __builtin_trap();
    }
    engine::SettingEntries again;
    if (!engine::readSettings(engine::writeSettings(entries), again, reason) || again != entries)
        __builtin_trap();
    return 0;
}
