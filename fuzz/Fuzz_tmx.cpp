// The TMX reader on arbitrary bytes, with an external tileset and a template it may name.

#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/io/TmxMap.h"

namespace {

// Tile 0 has an image and a string property, tile 1 a class and an int property, so lookups by gid
// can meet both kinds.
constexpr const char* kTileset = R"(<?xml version="1.0"?>
<tileset name="ext" tilewidth="8" tileheight="8" tilecount="2" columns="0">
 <tile id="0"><properties><property name="fileName" value="a.png"/></properties><image source="a.png" width="8" height="8"/></tile>
 <tile id="1" class="c"><properties><property name="n" type="int" value="3"/></properties></tile>
</tileset>)";

// With firstgid 1, gid 2 means local tile 1, the one with the int property.
constexpr const char* kTemplate = R"(<?xml version="1.0"?>
<template><tileset firstgid="1" source="ext.tsx"/>
 <object name="t" gid="2" width="8" height="8"><properties><property name="p" type="bool" value="true"/></properties></object>
</template>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // The file names share the maps/ folder with the map name passed below. setUp installs them on
    // the first call; later calls leave that source in place.
    fuzzing::setUp({{"maps/ext.tsx", kTileset}, {"maps/t.tx", kTemplate}});
    engine::TmxMap map;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    if (map.initWithXml(xml, "maps/fuzz.tmx", 2.0f)) {
        // Touch what a game would read.
        for (const auto& group : map.getObjectGroups()) {
            for (const auto& object : group.objects) {
                // An object may carry no gid, hence the null test.
                const engine::Value* gid = engine::findValue(object.asValueMap(), "gid");
                if (gid) (void)map.getPropertiesForGID(static_cast<std::uint32_t>(gid->asInt()));
            }
        }
        for (const auto& layer : map.getLayers()) {
            // The lookup results are dropped: the point is that any gid an accepted map holds can
            // be looked up without a crash.
            for (const std::uint32_t gid : layer.gids) (void)map.getTilesetForGID(gid);
        }
    }
    return 0;
}
