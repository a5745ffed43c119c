#pragma once
// Reader of tile maps in the XML form (TMX) that the Tiled editor (1.8 and later) writes:
// map attributes and typed properties, inline and external (.tsx) tilesets with per-tile
// properties, tile layers (CSV, base64 plain/zlib/gzip, or one <tile> per cell), group
// layers, and object groups with their objects in file order.
//
// Units: the map, its tilesets and its tile layers are in file pixels and tiles, as written.
// Objects are turned into property maps for the game: "x", "y", "width" and "height" in
// points with y up (file pixels divided by the content scale factor), and shape points
// exactly as written (pixels, y down, relative to the object).
//
// The file is untrusted: anything unreadable fails the whole map with one error line that
// names the file, the line and the element; the map then reports not loaded. So does a
// map past one of the limits of TmxLimits, which keep the memory a hostile map can make
// the reader take bounded (a tiny file could otherwise ask for millions of cells, or name
// one large template from thousands of objects).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Value.h"

namespace engine {

/// Flags in the top bits of a global tile id (layer cells and tile objects).
inline constexpr std::uint32_t kTmxFlippedHorizontally = 0x80000000u;
inline constexpr std::uint32_t kTmxFlippedVertically = 0x40000000u;
inline constexpr std::uint32_t kTmxFlippedDiagonally = 0x20000000u;
inline constexpr std::uint32_t kTmxRotatedHexagonal120 = 0x10000000u;
inline constexpr std::uint32_t kTmxFlipFlags = 0xF0000000u;
/// The tile id itself.
inline constexpr std::uint32_t kTmxGidMask = 0x0FFFFFFFu;

/// Limits of one map read, all its files together: far above what a real level holds (the
/// game's level: 21 KB, 103 objects, 995 shape points, no tile layer), low enough that no
/// map within them takes more than about 150 MB while it is read.
struct TmxLimits {
    /// Bytes of XML: the map, and every external tileset and object template each time it
    /// is used (a template named by 100 objects counts 100 times: each gets a copy).
    static constexpr std::uint64_t kInputBytes = 4u << 20;
    /// Cells of all tile layers together.
    static constexpr std::uint64_t kCells = 1u << 22;
    static constexpr std::uint64_t kObjects = 1u << 14;
    /// Points of all polygons and polylines together.
    static constexpr std::uint64_t kShapePoints = 1u << 17;
    /// Tile entries of all tilesets together (tiles with properties, a type or an image).
    static constexpr std::uint64_t kTiles = 1u << 15;
    /// Group layers inside group layers, and class properties inside class properties.
    static constexpr int kDepth = 64;
};

/// A tileset entry with something of its own (properties, a type, its own image).
struct TmxTile {
    std::uint32_t gid = 0;  ///< firstgid + local id
    std::string type;       ///< "type" (or "class" from Tiled 1.9); "" when absent
    ValueMap properties;
    /// Image of an image-collection tile, resolved against the file that names it (so it
    /// can be opened as is); "" when the tile has none.
    std::string imagePath;
    Size imageSize;  ///< pixels, as written (0 x 0 when absent)
};

struct TmxTileset {
    std::uint32_t firstGid = 0;
    std::string name;
    /// The external file as written in the map ("" for an inline tileset).
    std::string source;
    int tileWidth = 0, tileHeight = 0;  ///< pixels
    int spacing = 0, margin = 0;        ///< pixels
    int tileCount = 0, columns = 0;
    Vec2 tileOffset;  ///< pixels, as written
    /// The tileset image, resolved against the file that names it; "" for a collection.
    std::string imagePath;
    Size imageSize;  ///< pixels, as written
    ValueMap properties;
};

struct TmxTileLayer {
    int id = 0;
    std::string name;
    int width = 0, height = 0;  ///< tiles
    /// Visible only when the layer and every group layer around it are.
    bool visible = true;
    /// The layer's opacity times those of the groups around it.
    float opacity = 1.0f;
    /// Pixels, as written, plus the offsets of the groups around the layer.
    Vec2 offset;
    ValueMap properties;
    /// width * height global ids, row by row from the top row, flip flags kept.
    std::vector<std::uint32_t> gids;

    /// The cell at column `x`, row `y` (0 = top); 0 outside the layer.
    std::uint32_t gidAt(int x, int y) const;
};

struct TmxObjectGroup {
    int id = 0;
    std::string name;
    std::string className;  ///< "class" (Tiled 1.9+); "" when absent
    /// As for tile layers: the group's own flag and opacity with those around it.
    bool visible = true;
    float opacity = 1.0f;
    /// Pixels, as written, plus the offsets of the groups around this one. Object
    /// positions do not include it.
    Vec2 offset;
    ValueMap properties;
    /// One ValueMap per object, in file order. Keys, always present: "id" (int), "name",
    /// "type" (string; "class" from Tiled 1.9 is read into "type" too), "x", "y" (double,
    /// points, y up: x = file x / scale, y = (map pixel height - file y - file height) /
    /// scale), "width", "height" (double, points), "rotation" (double, degrees clockwise),
    /// "visible" (bool), "shape" ("rectangle", "ellipse", "point", "polygon", "polyline",
    /// "text", "capsule" or "tile"). Tile objects add "gid" (int, flip flags cleared) and
    /// "flippedHorizontally", "flippedVertically", "flippedDiagonally" (bool). Polylines
    /// add "polylinePoints", polygons "points": ValueVectors of ValueMaps with "x" and "y"
    /// (double) exactly as in the file. Text objects add "text". The object's own
    /// properties are in the same map; where a property has the name of one of the keys
    /// above, the key above wins.
    ValueVector objects;
};

class TmxMap {
public:
    /// Reads `fileName` through FileUtils. `contentScaleFactor` (> 0) divides object
    /// positions and sizes into points. False and one log line when the file is missing or
    /// unreadable; the map is then empty and not loaded.
    [[nodiscard]] bool initWithFile(const std::string& fileName, float contentScaleFactor = 1.0f);
    /// Parses `xml` as the content of the file at `mapPath`, which external tilesets and
    /// images are relative to ("" resolves them through FileUtils' search).
    [[nodiscard]] bool initWithXml(std::string_view xml, const std::string& mapPath,
                                   float contentScaleFactor = 1.0f);

    bool isLoaded() const { return _loaded; }
    /// The path the map was read from ("" when not loaded).
    const std::string& getFilePath() const { return _filePath; }
    float getContentScaleFactor() const { return _contentScaleFactor; }

    const std::string& getOrientation() const { return _orientation; }
    const std::string& getRenderOrder() const { return _renderOrder; }
    Size getMapSize() const { return _mapSize; }    ///< tiles
    Size getTileSize() const { return _tileSize; }  ///< pixels
    bool isInfinite() const { return _infinite; }
    /// "#AARRGGBB" or "#RRGGBB" as written; "" when absent.
    const std::string& getBackgroundColor() const { return _backgroundColor; }

    /// Map properties by name. Kinds: string, file and color as String (file paths as
    /// written, relative to the map), int and object as Int, float as Double, bool as Bool,
    /// class as a ValueMap of its members, list as a ValueVector.
    const ValueMap& getProperties() const { return _properties; }
    /// One map property; a null Value when absent.
    const Value& getProperty(const std::string& name) const;

    /// Tilesets in ascending firstGid order.
    const std::vector<TmxTileset>& getTilesets() const { return _tilesets; }
    /// The tileset a global id belongs to (flip flags are ignored); null for 0 or an id
    /// below every tileset.
    const TmxTileset* getTilesetForGID(std::uint32_t gid) const;
    /// The tile entry of a global id (flip flags are ignored); null when it has none.
    const TmxTile* getTile(std::uint32_t gid) const;
    /// The properties of the tile with global id `gid` (flip flags are ignored); an empty
    /// map when it has none.
    const ValueMap& getPropertiesForGID(std::uint32_t gid) const;

    /// Tile layers in file order, those inside group layers included.
    const std::vector<TmxTileLayer>& getLayers() const { return _layers; }
    const TmxTileLayer* getLayer(const std::string& name) const;

    /// Object groups in file order, those inside group layers included.
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return _objectGroups; }
    /// The first object group called `name`; null when there is none.
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;

private:
    friend struct TmxParser;

    bool _loaded = false;
    std::string _filePath;
    float _contentScaleFactor = 1.0f;
    std::string _orientation;
    std::string _renderOrder;
    Size _mapSize;
    Size _tileSize;
    bool _infinite = false;
    std::string _backgroundColor;
    ValueMap _properties;
    std::vector<TmxTileset> _tilesets;
    std::unordered_map<std::uint32_t, TmxTile> _tiles;
    std::vector<TmxTileLayer> _layers;
    std::vector<TmxObjectGroup> _objectGroups;
};

}  // namespace engine
