/*
 * Turns a parsed plist dict into a list of sprite frames sorted by name. readSpriteSheet first
 * checks what concerns the whole sheet, then gives each frame's dict to the reader for its layout,
 * chosen by the format number, and checks the numbers that come back. A malformed frame is logged
 * and left out, while a missing frames dict, an unsupported format or too many names ends the
 * reading. `loaded` is set last, so callers can tell a finished sheet from one given up half-way.
 */
#include "engine/io/SpriteSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/GeometryString.h"

namespace engine {
namespace {

constexpr const char* kTag = "plist";

// A value of another type gives "" just like a missing key; callers that must tell absent from
// present ask findValue first.
std::string stringOf(const ValueMap& map, const char* key) {
    const Value* value = findValue(map, key);
    return value && value->getType() == Value::Type::String ? value->asString() : std::string();
}

bool boolOf(const ValueMap& map, const char* key) {
    const Value* value = findValue(map, key);
    return value && value->asBool();
}

// A number stored as a number or a numeric string; false when absent or not finite.
bool numberOf(const ValueMap& map, const char* key, float& out) {
    const Value* value = findValue(map, key);
    if (!value || !(value->isNumber() || value->getType() == Value::Type::String)) return false;
    const double number = value->asDouble();
    // Tested on the double, before it is narrowed: 1e300 would not fit a float. `out` is written
    // only on success.
    if (!std::isfinite(number) || std::fabs(number) > 1e9) return false;
    out = static_cast<float>(number);
    return true;
}

// The layout with the rect in separate numbers (format 0, and some format 1 writers).
bool readFormat0(const ValueMap& frame, SpriteSheetFrame& out) {
    float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, ow = 0, oh = 0;
    if (!numberOf(frame, "x", x) || !numberOf(frame, "y", y) || !numberOf(frame, "width", w) ||
        !numberOf(frame, "height", h))
        return false;
    // Offsets and original sizes are optional: an untrimmed frame may leave them out.
    if (!numberOf(frame, "offsetX", ox)) ox = 0;
    if (!numberOf(frame, "offsetY", oy)) oy = 0;
    // Without an original size the frame counts as untrimmed: a rect 40 wide gives an original
    // width of 40.
    if (!numberOf(frame, "originalWidth", ow)) ow = w;
    if (!numberOf(frame, "originalHeight", oh)) oh = h;
    out.rect = Rect(x, y, w, h);
    out.offset = Vec2(ox, oy);
    // A negative original size is taken by its magnitude, so -64 becomes 64 and the frame is not
    // dropped by `plausible`.
    out.originalSize = Size(std::fabs(ow), std::fabs(oh));
    return true;
}

// The original size is settled before the offset, because the sourceColorRect branch computes with
// it. An optional key may be absent, but one that is present and malformed fails the frame.
bool readFormat2(const ValueMap& frame, SpriteSheetFrame& out) {
    if (!parseRectString(stringOf(frame, "frame"), out.rect)) return false;
    if (findValue(frame, "sourceSize")) {
        if (!parseSizeString(stringOf(frame, "sourceSize"), out.originalSize)) return false;
    } else {
        out.originalSize = out.rect.size;
    }
    if (findValue(frame, "offset")) {
        if (!parseVec2String(stringOf(frame, "offset"), out.offset)) return false;
    } else if (findValue(frame, "sourceColorRect")) {
        // Some writers give only where the trimmed rect sits in the source image (y down
        // from the top); the offset is the distance between the two centres, y up.
        Rect colorRect;
        if (!parseRectString(stringOf(frame, "sourceColorRect"), colorRect)) return false;
        // For a 100 x 80 source with the trimmed rect at (10, 5), sized 60 x 40: x is 10 + 30 - 50
        // = -10 and y is 40 - (5 + 20) = 15, so the trimmed centre lies 10 left of the source
        // centre and 15 above it.
        out.offset =
            Vec2(colorRect.origin.x + colorRect.size.width / 2 - out.originalSize.width / 2,
                 out.originalSize.height / 2 - (colorRect.origin.y + colorRect.size.height / 2));
    }
    out.rotated = boolOf(frame, "rotated");
    return true;
}

// Same steps as readFormat2 under other key names, but without deriving the offset from a colour
// rect: if spriteOffset is absent, `out.offset` stays as it came in.
bool readFormat3(const ValueMap& frame, SpriteSheetFrame& out) {
    if (!parseRectString(stringOf(frame, "textureRect"), out.rect)) return false;
    if (findValue(frame, "spriteOffset") &&
        !parseVec2String(stringOf(frame, "spriteOffset"), out.offset))
        return false;
    if (findValue(frame, "spriteSourceSize")) {
        if (!parseSizeString(stringOf(frame, "spriteSourceSize"), out.originalSize)) return false;
    } else {
        out.originalSize = out.rect.size;
    }
    out.rotated = boolOf(frame, "textureRotated");
    if (const Value* aliases = findValue(frame, "aliases")) {
        for (const auto& alias : aliases->asValueVector()) {
            // An alias that is empty or not a string is passed over and does not cost the frame.
            if (alias.getType() == Value::Type::String && !alias.asString().empty())
                out.aliases.push_back(alias.asString());
        }
    }
    return true;
}

// The offset is not tested, since a distance between centres may well be negative. Zero sizes
// pass, and a NaN fails because every comparison with it is false.
bool plausible(const SpriteSheetFrame& frame) {
    return frame.rect.origin.x >= 0 && frame.rect.origin.y >= 0 && frame.rect.size.width >= 0 &&
           frame.rect.size.height >= 0 && frame.originalSize.width >= 0 &&
           frame.originalSize.height >= 0;
}

}  // namespace

SpriteSheetInfo readSpriteSheet(const ValueMap& plist, std::string_view nameForLog) {
    // The name is a view that need not end in a null, so the log lines print it with an explicit
    // length, which printf-style formats take as an int.
    const int nameLength = static_cast<int>(nameForLog.size());
    SpriteSheetInfo info;
    const Value* frames = findValue(plist, "frames");
    if (!frames || frames->getType() != Value::Type::Map) {
        QV_LOGE(kTag, "%.*s: no \"frames\" dict: not a sprite sheet", nameLength,
                nameForLog.data());
        return info;
    }
    // Refuses an oversized dict before any frame is read; the count with aliases is known only
    // inside the loop and is checked there.
    if (frames->asValueMap().size() > kSpriteSheetMaxFrames) {
        QV_LOGE(kTag, "%.*s: too many frames: %zu, more than %zu", nameLength, nameForLog.data(),
                frames->asValueMap().size(), kSpriteSheetMaxFrames);
        return info;
    }
    static const ValueMap kNoMetadata;
    const Value* metadataValue = findValue(plist, "metadata");
    const ValueMap& metadata = metadataValue ? metadataValue->asValueMap() : kNoMetadata;
    // Format 0 sheets predate the metadata dict.
    if (const Value* format = findValue(metadata, "format")) info.format = format->asInt();
    // Checked before the loop, so its switch has a case for every format that reaches it.
    if (info.format < 0 || info.format > 3) {
        QV_LOGE(kTag, "%.*s: unsupported sprite sheet format %d", nameLength, nameForLog.data(),
                info.format);
        return info;
    }
    info.textureFileName = stringOf(metadata, "textureFileName");
    // The second key is only a fallback: when both are present, textureFileName wins.
    if (info.textureFileName.empty())
        info.textureFileName = stringOf(metadata, "realTextureFileName");
    // A malformed size does not fail the sheet; it is reset so that no half-read value remains.
    if (findValue(metadata, "size") &&
        !parseSizeString(stringOf(metadata, "size"), info.textureSize))
        info.textureSize = Size();

    size_t names = 0;
    for (const auto& [name, value] : frames->asValueMap()) {
        SpriteSheetFrame frame;
        frame.name = name;
        const ValueMap& fields = value.asValueMap();
        bool ok = false;
        switch (info.format) {
            case 0:
            case 1:
                // Writers disagree on which of the two layouts format 1 uses: accept both.
                ok = findValue(fields, "frame") ? readFormat2(fields, frame)
                                                : readFormat0(fields, frame);
                break;
            case 2:
                ok = readFormat2(fields, frame);
                break;
            case 3:
                ok = readFormat3(fields, frame);
                break;
        }
        if (!ok || !plausible(frame)) {
            QV_LOGE(kTag, "%.*s: frame '%s': malformed geometry, skipped", nameLength,
                    nameForLog.data(), name.c_str());
            continue;
        }
        // Needed because readFormat2 also serves formats 0 and 1 and takes over a "rotated" key if
        // it finds one.
        if (info.format < 2) frame.rotated = false;  // rotation came with format 2
        // A frame with three aliases counts as four names. Skipped frames never get here and count
        // for nothing.
        names += 1 + frame.aliases.size();
        if (names > kSpriteSheetMaxFrames) {
            QV_LOGE(kTag, "%.*s: too many frame names with the aliases: more than %zu", nameLength,
                    nameForLog.data(), kSpriteSheetMaxFrames);
            // A fresh result rather than `info`, so the frames gathered so far are not handed out.
            return SpriteSheetInfo();
        }
        info.frames.push_back(std::move(frame));
    }
    std::sort(info.frames.begin(), info.frames.end(),
              [](const SpriteSheetFrame& a, const SpriteSheetFrame& b) { return a.name < b.name; });
    info.loaded = true;
    return info;
}

}  // namespace engine
