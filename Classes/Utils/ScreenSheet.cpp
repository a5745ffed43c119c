/*
 * Counts the living holders of each plist in one shared map: the constructor raises the count and
 * loads the frames, the destructor lowers it and unloads at zero.
 */
#include "Utils/ScreenSheet.h"

#include <map>
#include <utility>

#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace {

// Living holders per sheet. Screens live on the main thread only.
std::map<std::string, int>& holderCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

}  // namespace

ScreenSheet::ScreenSheet(std::string plist, std::string texture)
    : _plist(std::move(plist)), _texture(std::move(texture)) {
    // A new key starts at 0, so the first holder makes it 1.
    ++holderCounts()[_plist];
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_plist);
}

ScreenSheet::~ScreenSheet() {
    auto& counts = holderCounts();
    const auto entry = counts.find(_plist);
    // With two holders, the first to go takes 2 to 1 and returns; the second reaches 0 and
    // unloads.
    if (entry != counts.end() && --entry->second > 0) return;
    if (entry != counts.end()) counts.erase(entry);
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(_plist);
    engine::TextureCache::getInstance()->removeTextureForKey(_texture);
}

int ScreenSheet::holders(const std::string& plist) {
    const auto& counts = holderCounts();
    // Unlike operator[], find adds no entry.
    const auto entry = counts.find(plist);
    return entry == counts.end() ? 0 : entry->second;
}

engine::EventDispatcher* eventDispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}
