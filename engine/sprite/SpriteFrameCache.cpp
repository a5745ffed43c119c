/*
 * Builds named sprite frames from plist sheets and keeps them in one shared store. A load has two
 * halves: prepareSheet reads and checks a sheet without changing the cache, then registerFrames
 * writes the maps once a texture is in hand, so a sheet that fails on the way leaves no trace. The
 * batch load runs the same halves with a decoding pass in between. Three maps must stay in step:
 * frames by name, names by sheet path, and the owning sheet by name. Removing a sheet relies on
 * the owner map to tell which names still belong to it.
 */
#include "engine/sprite/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/ImageBatch.h"
#include "engine/io/Path.h"
#include "engine/io/PlistReader.h"
#include "engine/io/SpriteSheet.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "sprite";

// Returning a reference to the pointer lets getInstance fill it and destroyInstance reset it, so
// the next getInstance after a destroy builds an empty cache. Pointers fetched before the destroy
// dangle.
SpriteFrameCache*& instance() {
    static SpriteFrameCache* cache = nullptr;
    return cache;
}

// "sheets/main.plist" -> "sheets/main.png"
std::string pngBesidePlist(const std::string& plist) {
    const size_t slash = plist.find_last_of('/');
    const size_t dot = plist.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "v1.2/main" has its dot
    // in the directory, so the result is "v1.2/main.png" and not "v1.png".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

// The texels the frame covers must lie inside the texture: a packer bug or a hand-edited
// sheet must not turn into texture coordinates outside the picture.
bool fitsTexture(const SpriteSheetFrame& frame, const Texture2D& texture) {
    // A rotated frame lies turned by a quarter in the sheet while its rect keeps the upright size,
    // so the sides swap: a 30x10 rect at x 100 covers x 100 to 110 when rotated.
    const float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
    const float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
    const float slack = 0.5f;  // sheets store integral texels; allow rounding of odd writers
    // Written as conditions that must hold, so a NaN in the rect makes a comparison false and the
    // frame is refused. Zero-sized frames pass.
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
    // Different spellings that resolve to one file give one key. A name that does not resolve is
    // used as it stands and matches an entry only if the texts are equal.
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
    // Null has to stop here, because loadSheet takes a null texture to mean that it must find one
    // itself.
    if (!texture) {
        QV_LOGE(kTag, "%s: no texture given", plist.c_str());
        return false;
    }
    return loadSheet(plist, nullptr, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _sheetFrames.count(sheetKey(plist)) != 0;
}

bool SpriteFrameCache::prepareSheet(const std::string& plist, const std::string* textureFileName,
                                    bool findTexture, PendingSheet& pending) const {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(plist)) {
        QV_LOGE(kTag, "sprite sheet %s not found", plist.c_str());
        return false;
    }
    pending.plist = plist;
    pending.plistPath = files->fullPathForFilename(plist);
    // Comes before the plist is read, so a repeated load is cheap. For a sheet already loaded, a
    // texture name passed by the caller has no effect, and pending.sheet and texturePath stay
    // empty.
    if (_sheetFrames.count(pending.plistPath)) {
        pending.alreadyLoaded = true;
        return true;
    }
    const std::optional<ValueMap> dict = readPlistFile(pending.plistPath);  // logs why not
    if (!dict) return false;
    pending.sheet = readSpriteSheet(*dict, plist);
    if (!pending.sheet.loaded) return false;
    if (!findTexture) return true;

    // The caller's name wins, then the name in the metadata, then the plist's own name with
    // ".png".
    if (textureFileName) {
        pending.texturePath = *textureFileName;
    } else if (!pending.sheet.textureFileName.empty()) {
        // The metadata names the texture relative to the plist, wherever the plist was found.
        pending.texturePath =
            joinPath(directoryOf(pending.plistPath), pending.sheet.textureFileName);
    } else {
        pending.texturePath = pngBesidePlist(pending.plistPath);
    }
    // The texture cache is asked first, since a texture held there under this key needs no file on
    // disk. Checking now lets a missing texture fail the sheet before anything is registered.
    if (!TextureCache::getInstance()->getTextureForKey(pending.texturePath) &&
        !files->isFileExist(pending.texturePath)) {
        QV_LOGE(kTag, "%s: texture %s not found; no frames added", plist.c_str(),
                pending.texturePath.c_str());
        return false;
    }
    return true;
}

// Needs a non-null texture and a sheet that is not registered yet; a second run would append its
// names to the list again.
void SpriteFrameCache::registerFrames(const PendingSheet& pending, Texture2D* texture) {
    // The lookup creates the entry even if all the frames are skipped below, and this entry is
    // what marks the sheet as loaded.
    std::vector<std::string>& names = _sheetFrames[pending.plistPath];
    for (const SpriteSheetFrame& entry : pending.sheet.frames) {
        if (!fitsTexture(entry, *texture)) {
            QV_LOGW(kTag, "%s: frame %s lies outside its %dx%d texture; skipped",
                    pending.plist.c_str(), entry.name.c_str(), texture->getPixelsWide(),
                    texture->getPixelsHigh());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, entry.rect, entry.rotated,
                                                            entry.offset, entry.originalSize);
        if (!frame) continue;  // logged
        // The last registration of a name wins and takes over its ownership, while an earlier
        // sheet keeps the name in its list. Aliases point to the same SpriteFrame object as the
        // main name.
        auto registerName = [&](const std::string& name) {
            _frames[name] = frame;
            _frameOwner[name] = pending.plistPath;
            names.push_back(name);
        };
        registerName(entry.name);
        for (const std::string& alias : entry.aliases) registerName(alias);
    }
}

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string* textureFileName,
                                 Texture2D* texture) {
    PendingSheet pending;
    // A texture given by the caller needs no file of its own.
    if (!prepareSheet(plist, textureFileName, /*findTexture=*/!texture, pending)) return false;
    if (pending.alreadyLoaded) return true;
    if (!texture) texture = TextureCache::getInstance()->addImage(pending.texturePath);  // logs
    if (!texture) return false;
    registerFrames(pending, texture);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plists) {
    bool allLoaded = true;
    std::vector<PendingSheet> sheets;
    for (const std::string& plist : plists) {
        PendingSheet pending;
        if (!prepareSheet(plist, nullptr, /*findTexture=*/true, pending)) {
            allLoaded = false;
            continue;
        }
        // Nothing is registered until the last pass, so alreadyLoaded cannot catch a plist listed
        // twice in this call; comparing the full paths does.
        const bool listedBefore = std::any_of(
            sheets.begin(), sheets.end(),
            [&](const PendingSheet& other) { return other.plistPath == pending.plistPath; });
        if (!pending.alreadyLoaded && !listedBefore) sheets.push_back(std::move(pending));
    }

    // Each texture not in the cache yet is decoded once, whichever sheets share it.
    TextureCache* textures = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> toDecode;
    for (PendingSheet& pending : sheets) {
        if (textures->getTextureForKey(pending.texturePath)) continue;
        // The resolved path replaces the one in pending, so sheets that spell a file differently
        // share one decode, and the last pass looks the texture up under the very key addTexture
        // is given below.
        pending.texturePath = files->fullPathForFilename(pending.texturePath);
        if (std::find(toDecode.begin(), toDecode.end(), pending.texturePath) == toDecode.end())
            toDecode.push_back(pending.texturePath);
    }
    std::vector<Image> images = loadPngFiles(toDecode, /*premultiplyAlpha=*/true);  // logs
    for (size_t i = 0; i < toDecode.size(); ++i) {
        // Results match toDecode by index, and zero width marks an image that failed. It gets no
        // cache entry, so the last pass finds null for the sheets that need it.
        if (images[i].getWidth() == 0) continue;
        if (RefPtr<Texture2D> texture{Texture2D::createWithImage(std::move(images[i]))})
            textures->addTexture(toDecode[i], texture.get());
    }

    for (const PendingSheet& pending : sheets) {
        Texture2D* texture = textures->getTextureForKey(pending.texturePath);
        if (!texture) {
            allLoaded = false;  // its image was logged as it failed
            continue;
        }
        registerFrames(pending, texture);
    }
    return allLoaded;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    _frames[name] = frame;
    // Code now owns the name. If sheet A had registered "hero", removing A later still meets
    // "hero" in its list, finds no owner and leaves this frame alone.
    _frameOwner.erase(name);
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto found = _frames.find(name);
    // The pointer is borrowed from the cache's reference; a caller that keeps it past a removal
    // must retain the frame.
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
        // If sheets A and B both register "coin", B last, the owner is B: removing A passes over
        // it and removing B drops it. A name listed twice is also passed over the second time, as
        // its owner entry is gone.
        if (owner == _frameOwner.end() || owner->second != sheet->first) continue;
        _frames.erase(name);
        _frameOwner.erase(owner);
    }
    // Must come last, because the loop reads its names and its key from this entry. Afterwards the
    // sheet can be loaded afresh.
    _sheetFrames.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
    // The sheet's list still holds the name, but without an owner entry a later removal of that
    // sheet skips it.
    _frameOwner.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            // The owner goes first, because the key string lives in the map node that the next
            // line destroys.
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
    // Forgetting the sheets along with their frames lets a later load read them again.
    _sheetFrames.clear();
}

}  // namespace engine
