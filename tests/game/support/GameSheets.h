#pragma once
// The game's own sprite sheets for object tests, on a headless director: the resource root
// and search paths the game uses, and the frames dropped again when the test ends.

#include <initializer_list>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace qvtest {

class GameSheets {
public:
    explicit GameSheets(std::initializer_list<std::string> sheets) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot("Resources");
        files->setSearchPaths({"images", "data"});
        for (const std::string& sheet : sheets) {
            loaded =
                engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet) && loaded;
        }
    }
    ~GameSheets() { engine::SpriteFrameCache::destroyInstance(); }
    GameSheets(const GameSheets&) = delete;
    GameSheets& operator=(const GameSheets&) = delete;

    bool loaded = true;
};

}  // namespace qvtest
