/*
 * Shares textures by key, so that a file is decoded once and later requests get the same object.
 * Files are stored under their full path and code-made textures under the key given; keyFor
 * applies that rule for lookup and removal. Each map entry holds a reference, so removing one
 * destroys the texture only if nobody else holds it.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"

namespace {
constexpr const char* kTag = "texture";
}  // namespace

namespace engine {
namespace {

TextureCache*& instance() {
    static TextureCache* cache = nullptr;
    return cache;
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!instance()) instance() = new TextureCache();
    return instance();
}

// Pointers from getInstance are invalid after this; the next getInstance call starts an empty
// cache.
void TextureCache::destroyInstance() {
    delete instance();
    instance() = nullptr;
}

std::string TextureCache::keyFor(const std::string& name) const {
    // Names of code-made textures are stored as given; a file name maps to its full path.
    if (_textures.count(name)) return name;
    // Checking first avoids the log line fullPathForFilename writes for a missing file.
    if (!FileUtils::getInstance()->isFileExist(name)) return name;
    return FileUtils::getInstance()->fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) {
        QV_LOGE(kTag, "addImage: empty file name");
        return nullptr;
    }
    // An exact key wins before any file lookup, so a code-made texture hides a file of the same
    // name.
    if (auto found = _textures.find(fileName); found != _textures.end()) return found->second.get();
    const std::string fullPath =
        FileUtils::getInstance()->fullPathForFilename(fileName);  // logs when missing
    if (fullPath.empty()) return nullptr;
    if (auto found = _textures.find(fullPath); found != _textures.end()) return found->second.get();

    Image image;
    if (!image.initWithFile(fullPath, /*premultiplyAlpha=*/true)) return nullptr;  // logs why
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    texture->setPath(fullPath);
    _textures[fullPath] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture || key.empty()) return;
    if (texture->getPath().empty()) texture->setPath(key);
    // An existing entry under this key is replaced, which releases its old texture.
    _textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(keyFor(key));
    return found == _textures.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // One texture may be stored under several keys, so the whole map is searched.
    for (auto it = _textures.begin(); it != _textures.end();) {
        it = it->second.get() == texture ? _textures.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    _textures.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means that only this entry holds the texture.
        it = it->second->getReferenceCount() == 1 ? _textures.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() {
    _textures.clear();
}

}  // namespace engine
