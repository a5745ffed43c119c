#include "engine/sprite/SpriteFrameCache.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Path.h"
#include "engine/io/PlistReader.h"
#include "engine/io/SpriteSheet.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "sprite";

SpriteFrameCache*& instance() {
    static SpriteFrameCache* cache = nullptr;
    return cache;
}

// "sheets/main.plist" -> "sheets/main.png"
std::string pngBesidePlist(const std::string& plist) {
    const size_t slash = plist.find_last_of('/');
    const size_t dot = plist.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

// The texels the frame covers must lie inside the texture: a packer bug or a hand-edited
// sheet must not turn into texture coordinates outside the picture.
bool fitsTexture(const SpriteSheetFrame& frame, const Texture2D& texture) {
    const float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
    const float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
    const float slack = 0.5f;  // sheets store integral texels; allow rounding of odd writers
    return frame.rect.origin.x >= -slack && frame.rect.origin.y >= -slack && w >= 0 && h >= 0 &&
           frame.rect.origin.x + w <= texture.getPixelsWide() + slack &&
           frame.rect.origin.y + h <= texture.getPixelsHigh() + slack;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance()) instance() = new SpriteFrameCache();
    return instance();
}

void SpriteFrameCache::destroyInstance() {
    delete instance();
    instance() = nullptr;
}

std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    FileUtils* files = FileUtils::getInstance();
    return files->isFileExist(plist) ? files->fullPathForFilename(plist) : plist;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadSheet(plist, nullptr, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFileName) {
    return loadSheet(plist, &textureFileName, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        QV_LOGE(kTag, "%s: no texture given", plist.c_str());
        return false;
    }
    return loadSheet(plist, nullptr, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _sheetFrames.count(sheetKey(plist)) != 0;
}

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string* textureFileName,
                                 Texture2D* texture) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(plist)) {
        QV_LOGE(kTag, "sprite sheet %s not found", plist.c_str());
        return false;
    }
    const std::string plistPath = files->fullPathForFilename(plist);
    if (_sheetFrames.count(plistPath)) return true;

    const std::optional<ValueMap> dict = readPlistFile(plistPath);  // logs why not
    if (!dict) return false;
    const SpriteSheetInfo sheet = readSpriteSheet(*dict, plist);
    if (!sheet.loaded) return false;

    if (!texture) {
        std::string texturePath;
        if (textureFileName) {
            texturePath = *textureFileName;
        } else if (!sheet.textureFileName.empty()) {
            // The metadata names the texture relative to the plist, wherever the plist was found.
            texturePath = joinPath(directoryOf(plistPath), sheet.textureFileName);
        } else {
            texturePath = pngBesidePlist(plistPath);
        }
        TextureCache* textures = TextureCache::getInstance();
        if (!textures->getTextureForKey(texturePath) && !files->isFileExist(texturePath)) {
            QV_LOGE(kTag, "%s: texture %s not found; no frames added", plist.c_str(),
                    texturePath.c_str());
            return false;
        }
        texture = textures->addImage(texturePath);  // logs a file that is no image
        if (!texture) return false;
    }

    std::vector<std::string>& names = _sheetFrames[plistPath];
    for (const SpriteSheetFrame& entry : sheet.frames) {
        if (!fitsTexture(entry, *texture)) {
            QV_LOGW(kTag, "%s: frame %s lies outside its %dx%d texture; skipped", plist.c_str(),
                    entry.name.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, entry.rect, entry.rotated,
                                                            entry.offset, entry.originalSize);
        if (!frame) continue;  // logged
        auto registerName = [&](const std::string& name) {
            _frames[name] = frame;
            _frameOwner[name] = plistPath;
            names.push_back(name);
        };
        registerName(entry.name);
        for (const std::string& alias : entry.aliases) registerName(alias);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    _frames[name] = frame;
    _frameOwner.erase(name);
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto found = _frames.find(name);
    return found == _frames.end() ? nullptr : found->second.get();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) QV_LOGW(kTag, "no sprite frame named \"%s\"", name.c_str());
    return frame;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = _sheetFrames.find(sheetKey(plist));
    if (sheet == _sheetFrames.end()) return;
    for (const std::string& name : sheet->second) {
        auto owner = _frameOwner.find(name);
        if (owner == _frameOwner.end() || owner->second != sheet->first) continue;
        _frames.erase(name);
        _frameOwner.erase(owner);
    }
    _sheetFrames.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
    _frameOwner.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            _frameOwner.erase(it->first);
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _frameOwner.clear();
    _sheetFrames.clear();
}

}  // namespace engine
