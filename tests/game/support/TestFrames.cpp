/*
 * Supplies sprite frames for tests: plain white ones made in memory, or a real sheet with one
 * frame taken out. The frame can be removed from the loaded cache or cut from the sheet's text
 * before it is loaded.
 */
#include "tests/game/support/TestFrames.h"

#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace qvtest {

engine::SpriteFrame* addTestFrames(std::initializer_list<std::string> names, int width,
                                   int height) {
    // Four bytes a pixel, all 255, is opaque white; a 2 x 3 frame needs 24 bytes.
    const std::vector<uint8_t> white(static_cast<size_t>(width * height * 4), 255);
    // Stays null when `names` is empty; otherwise the frame of the last name is returned.
    engine::SpriteFrame* last = nullptr;
    for (const std::string& name : names) {
        engine::Texture2D* texture = engine::Texture2D::createWithRgba(white.data(), width, height);
        last = engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(last, name);
    }
    return last;
}

bool loadSheetWithout(const std::string& plist, const std::string& frame) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->removeSpriteFramesFromFile(plist);
    // On failure the sheet's earlier frames are already gone from the cache.
    if (!cache->addSpriteFramesWithFile(plist)) return false;
    cache->removeSpriteFrameByName(frame);
    return true;
}

std::string sheetTextWithout(const std::string& plistText, const std::string& frame) {
    // A frame's entry is its key and the dictionary after it, which holds no dictionary.
    const size_t key = plistText.find("<key>" + frame + "</key>");
    if (key == std::string::npos) return plistText;
    const std::string close = "</dict>";
    // Searching from the key finds the first closing tag after it, so entries before the frame are
    // untouched and the text resumes right after that tag.
    const size_t end = plistText.find(close, key);
    if (end == std::string::npos) return plistText;
    return plistText.substr(0, key) + plistText.substr(end + close.size());
}

}  // namespace qvtest
