#pragma once
// Sprite-sheet plists (formats 0 to 3) normalised into one frame list, ready for the
// sprite-frame cache. All sizes are texture pixels.
//
// Usage: `auto dict = readPlistFile(name); SpriteSheetInfo sheet = readSpriteSheet(*dict,
// name);` then one sprite frame per entry of `sheet.frames` (and per alias), on the texture
// `sheet.textureFileName` taken relative to the plist.
//
// Keys read per frame:
//   formats 0 and 1: x, y, width, height, offsetX, offsetY, originalWidth, originalHeight
//                    (format 1 writers that use the format 2 keys are read as format 2)
//   format 2:        frame, offset, rotated, sourceSize; sourceColorRect gives the offset
//                    when "offset" is absent
//   format 3:        textureRect, spriteOffset, textureRotated, spriteSourceSize, aliases
// Metadata: format (0 when there is no metadata), size, textureFileName (else
// realTextureFileName).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Value.h"

namespace engine {

/// Most frame names (frames and their aliases) a sheet may have: far above what a packer
/// writes (the game's largest sheet: 38 frames).
inline constexpr size_t kSpriteSheetMaxFrames = 8192;

struct SpriteSheetFrame {
    std::string name;
    /// Where the frame sits in the texture, with the frame's own (unrotated) width and
    /// height: a rotated frame occupies height x width texels from `rect.origin`.
    Rect rect;
    /// Stored turned 90 degrees clockwise in the texture.
    bool rotated = false;
    /// Centre of the trimmed rect minus centre of the original image, y up.
    Vec2 offset;
    /// Size of the image before trimming.
    Size originalSize;
    /// Other names for the same frame (format 3).
    std::vector<std::string> aliases;
};

struct SpriteSheetInfo {
    /// False when the plist is not a sprite sheet we can read (one line has been logged).
    bool loaded = false;
    int format = 0;
    /// Texture file named by the metadata ("" when absent); relative to the plist.
    std::string textureFileName;
    /// Texture size from the metadata (0 x 0 when absent).
    Size textureSize;
    /// Frames sorted by name.
    std::vector<SpriteSheetFrame> frames;
};

/// Normalises a parsed sheet. Frames whose geometry is malformed are skipped with one log
/// line each (naming `nameForLog`); a missing "frames" dict, an unknown format or more
/// than kSpriteSheetMaxFrames names fails.
SpriteSheetInfo readSpriteSheet(const ValueMap& plist, std::string_view nameForLog);

}  // namespace engine
