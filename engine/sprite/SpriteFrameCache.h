#pragma once
// Named sprite frames, filled from plist sprite sheets (formats 0 to 3).
//
// The cache holds one reference per frame; a sprite retains the frame it shows (and the
// frame its texture), so removing frames or textures from the caches never breaks a sprite
// that is still alive. A sheet's texture is the file its metadata names, looked up beside
// the plist (a sheet without that entry uses the plist's name with ".png").

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/io/SpriteSheet.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Texture2D;

class SpriteFrameCache {
public:
    /// The one cache, created on first use.
    static SpriteFrameCache* getInstance();
    /// Drops every frame and the instance (tests, shutdown).
    static void destroyInstance();

    /// Loads every frame of the sheet `plist` and its texture. A sheet already loaded is not
    /// read again. A missing or malformed sheet or texture: one log line, nothing added.
    /// Frames that do not fit inside the texture are skipped with one line each. Returns
    /// whether the sheet is loaded afterwards.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// As above with the texture file given (resolved through FileUtils as usual).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    /// As above with a texture already made.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// Loads several sheets as `addSpriteFramesWithFile(plist)` does each, decoding their
    /// textures side by side on worker threads (textures are made here, on the calling
    /// thread). A texture shared by sheets, or already cached, is not decoded again.
    /// Returns whether every sheet is loaded afterwards.
    bool addSpriteFramesWithFiles(const std::vector<std::string>& plists);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    /// Stores `frame` under `name`, replacing any frame of that name. Null is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame called `name`; null and one log line when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// Like getSpriteFrameByName without the log line (asking is not an error).
    SpriteFrame* findSpriteFrame(const std::string& name) const;

    /// Removes the frames that `plist` added (those still registered under its names).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    /// Removes the frames nothing but the cache uses.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    /// The key sheets are remembered under: the plist's full path when it resolves.
    std::string sheetKey(const std::string& plist) const;
    bool loadSheet(const std::string& plist, const std::string* textureFileName,
                   Texture2D* texture);
    /// A sheet read and checked, waiting for its texture.
    struct PendingSheet {
        std::string plist;      // as asked, for log lines
        std::string plistPath;  // full path: the sheet's key
        bool alreadyLoaded = false;
        SpriteSheetInfo sheet;
        std::string texturePath;  // as the sheet names it (or the caller), not yet resolved
    };
    /// Reads `plist` and, with `findTexture`, finds its texture's file; false (logged) when
    /// the sheet or that file is missing or malformed. A sheet loaded before comes back
    /// `alreadyLoaded` without being read.
    bool prepareSheet(const std::string& plist, const std::string* textureFileName,
                      bool findTexture, PendingSheet& pending) const;
    void registerFrames(const PendingSheet& pending, Texture2D* texture);

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    /// Sheet key -> the names it registered (including aliases).
    std::map<std::string, std::vector<std::string>> _sheetFrames;
    /// Frame name -> the sheet key that registered it, so removing one sheet leaves a name
    /// that another sheet (or code) registered since.
    std::map<std::string, std::string> _frameOwner;
};

}  // namespace engine
