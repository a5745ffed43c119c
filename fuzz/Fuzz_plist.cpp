// The plist reader and the sprite-sheet reader on arbitrary bytes.

#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/io/PlistReader.h"
#include "engine/io/SpriteSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzzing::setUp();
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto dict = engine::parsePlist(xml, "fuzz.plist");
    if (dict) {
        const engine::SpriteSheetInfo sheet = engine::readSpriteSheet(*dict, "fuzz.plist");
        for (const auto& frame : sheet.frames) {
            // What a frame cache relies on: finite, non-negative geometry.
            if (!(frame.rect.size.width >= 0 && frame.rect.size.height >= 0 &&
                  frame.originalSize.width >= 0))
                __builtin_trap();
        }
    }
    return 0;
}
