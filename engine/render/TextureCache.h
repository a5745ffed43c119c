#pragma once
// Loads each image file once. Keys are the files' full paths (FileUtils), so "node.png" and
// the full path of the same file share one texture; every call that takes a name resolves it
// the same way. The cache holds one reference per texture: removing a texture from the cache
// never invalidates a sprite that still uses it (sprites retain their textures).

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    /// The one cache, created on first use.
    static TextureCache* getInstance();
    /// Drops every texture and the instance (tests, shutdown); the next `getInstance` makes a new
    /// one.
    static void destroyInstance();

    /// The texture of `fileName`, loaded (premultiplied) on first use; null and one log line
    /// when the file is missing or is no PNG.
    Texture2D* addImage(const std::string& fileName);
    /// Stores a texture made in code under `key` (kept as given, not resolved), replacing
    /// any texture of that key. A null texture is ignored.
    void addTexture(const std::string& key, Texture2D* texture);
    /// The cached texture for `key` (a file name or the key of `addTexture`), or null.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    /// Drops the textures nothing but the cache uses.
    void removeUnusedTextures();
    void removeAllTextures();

    size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    /// The key a name is stored under: its full path when it resolves, else the name itself.
    std::string keyFor(const std::string& name) const;

    std::map<std::string, RefPtr<Texture2D>> _textures;
};

}  // namespace engine
