/*
 * Parses a TMX map, with the external tilesets and object templates it names, into a TmxMap and
 * answers lookups on the result. Both init methods empty the map, fill a SourceFile and hand it to
 * TmxParser::run, which checks the scale, charges the input size, parses the XML and starts
 * readMap. From there each reader returns false at the first problem, which is kept in the
 * parser's shared errors, and the failure travels back up to run, which logs it and empties the
 * map again. Tilesets are read and sorted before layers, because template objects and the gid
 * lookups depend on them.
 */
#include "engine/io/TmxMap.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/NumberParse.h"
#include "engine/io/TmxReadContext.h"
#include "engine/io/XmlText.h"

namespace engine {

using tmx::SourceFile;

// Cells are stored row by row: in a layer 10 wide, (3, 2) is index 2 * 10 + 3 = 23. Outside the
// layer the answer is 0, the same as for an empty cell. Flip flags are left in the result, so mask
// it before comparing ids.
std::uint32_t TmxTileLayer::gidAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t index =
        static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    return index < gids.size() ? gids[index] : 0;
}

// State for reading one map. It writes straight into the caller's map while it goes, so a failed
// read leaves that map half filled until run resets it.
struct TmxParser {
    explicit TmxParser(TmxMap& target) : map(target) {}

    TmxMap& map;
    // Divides the position and size of objects. Map size, tile size and layer offsets are stored
    // as the file gives them.
    float scale = 1.0f;
    tmx::Errors errors;
    // One budget serves the map, its tilesets and its templates, so the limits hold for their sum
    // and many small files cannot get past them.
    tmx::Budget budget;
    // Height of the map in unscaled pixels, needed to turn object y upside down. readMap sets it
    // before any layer is read.
    double mapPixelHeight = 0;
    /// First gid and full path of each external tileset (to place templates' tiles).
    std::vector<std::pair<std::uint32_t, std::string>> tilesetPaths;
    /// Object templates read so far, by resolved path.
    std::unordered_map<std::string, std::unique_ptr<SourceFile>> templates;

    // Reads a file named at `node` of `referrer` through FileUtils into `file` and parses
    // it; the problem is recorded. `name` is what messages call it, `path` what is opened.
    bool load(const SourceFile& referrer, const pugi::xml_node& node, const std::string& name,
              const std::string& path, SourceFile& file) {
        file.name = name;
        file.path = path;
        FileUtils* files = FileUtils::getInstance();
        if (!files->isFileExist(path))
            return errors.fail(referrer, node, name + ": file not found");
        file.path = files->fullPathForFilename(path);
        // Straight from the source, so that a refusal is the map's one error line, at the
        // element that names the file; what the map has left is the most it may hold.
        std::vector<std::uint8_t> bytes;
        std::string reason;
        if (!files->getFileSource().readAll(file.path, budget.left(tmx::Budget::Kind::InputBytes),
                                            bytes, reason))
            return errors.fail(referrer, node, name + ": cannot be read: " + reason);
        file.text.assign(bytes.begin(), bytes.end());
        // The bytes are charged before parsing, so a file that would exceed what is left is never
        // turned into a document.
        return budget.take(errors, referrer, node, tmx::Budget::Kind::InputBytes,
                           file.text.size()) &&
               tmx::parseXml(file, errors);
    }

    // True (and the one line logged) when a map of `size` bytes is past the limit, so that
    // it is refused before it is copied or parsed.
    static bool refuseOversized(const std::string& name, size_t size) {
        // Uses a budget and error list of its own. The parser made later by run charges the same
        // bytes to its own budget, so they are not counted twice.
        tmx::Errors errors;
        tmx::Budget budget;
        SourceFile named;
        named.name = name;
        if (budget.take(errors, named, {}, tmx::Budget::Kind::InputBytes, size)) return false;
        QV_LOGE(tmx::kTag, "%s", errors.message().c_str());
        return true;
    }

    // Reads a whole map; on failure the map is emptied and the one line logged.
    static bool run(TmxMap& map, SourceFile& file, float scale) {
        TmxParser parser(map);
        parser.scale = scale;
        // The scale is a divisor for object coordinates: 0 would make them infinite or NaN, and a
        // negative one would mirror them. The finite test is needed because NaN passes `scale <=
        // 0` as false.
        if (!std::isfinite(scale) || scale <= 0) {
            parser.errors.fail(file.name + ": content scale factor " + std::to_string(scale) +
                               " is not a positive number");
        } else if (parser.budget.take(parser.errors, file, {}, tmx::Budget::Kind::InputBytes,
                                      file.text.size()) &&
                   tmx::parseXml(file, parser.errors) && parser.readMap(file)) {
            // These are set only once everything has been read, so `_loaded` is never true on a
            // partly read map.
            map._filePath = file.path;
            map._contentScaleFactor = scale;
            map._loaded = true;
            return true;
        }
        // Drops the tilesets, tiles and layers read before the problem, so a caller does not see
        // part of a map.
        map = TmxMap();
        QV_LOGE(tmx::kTag, "%s", parser.errors.message().c_str());
        return false;
    }

    // The order matters: the map size comes first because layers fall back to it and objects need
    // the pixel height, and tilesets come before layers because template gids are looked up in
    // tilesetPaths.
    bool readMap(const SourceFile& file) {
        const auto root = file.document.document_element();
        if (std::string_view(root.name()) != "map")
            return errors.fail(file, root, "the root element is not <map>");
        int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        bool infinite = false;
        if (!tmx::readInt(file, errors, root, "width", width) ||
            !tmx::readInt(file, errors, root, "height", height) ||
            !tmx::readInt(file, errors, root, "tilewidth", tileWidth) ||
            !tmx::readInt(file, errors, root, "tileheight", tileHeight) ||
            !tmx::readBool(file, errors, root, "infinite", infinite))
            return false;
        if (width < 0 || height < 0 || tileWidth < 0 || tileHeight < 0)
            return errors.fail(file, root, "negative map or tile size");
        map._mapSize = Size(static_cast<float>(width), static_cast<float>(height));
        map._tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
        // Multiplied as double, since the product of two large ints could overflow. 100 rows of 32
        // pixels give 3200.
        mapPixelHeight = static_cast<double>(height) * tileHeight;
        map._infinite = infinite;
        map._orientation = root.attribute("orientation").value();
        map._renderOrder = root.attribute("renderorder").value();
        map._backgroundColor = root.attribute("backgroundcolor").value();
        if (!tmx::readProperties(file, errors, root, map._properties)) return false;
        for (const auto tileset : root.children("tileset")) {
            if (!readTileset(file, tileset)) return false;
        }
        // getTilesetForGID does a binary search on this order. The sort is stable, so of two
        // tilesets with the same first gid the later one in the file stays last and is the one
        // found.
        std::stable_sort(
            map._tilesets.begin(), map._tilesets.end(),
            [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
        return readLayers(file, root, Inherited(), 0);
    }

    // The first gid is taken from the map's element even when the rest lives in another file,
    // since that file does not know where the map places its tiles.
    bool readTileset(const SourceFile& mapFile, const pugi::xml_node& node) {
        TmxTileset tileset;
        if (!tmx::readUint32(mapFile, errors, node, "firstgid", tileset.firstGid)) return false;
        // Gid 0 stands for an empty cell, and a value above the mask would run into the flip flag
        // bits.
        if (tileset.firstGid == 0 || tileset.firstGid > kTmxGidMask)
            return errors.fail(mapFile, node, "tileset without a valid firstgid");
        const auto source = node.attribute("source");
        if (!source) return readTilesetBody(mapFile, node, tileset);

        tileset.source = source.value();
        SourceFile external;
        // Resolved twice: beside the map's name for messages, and beside its path for opening.
        if (!load(mapFile, node, tmx::resolveBeside(mapFile.name, tileset.source),
                  tmx::resolveBeside(mapFile.path, tileset.source), external))
            return false;
        const auto root = external.document.document_element();
        if (std::string_view(root.name()) != "tileset")
            return errors.fail(external, root, "the root element is not <tileset>");
        // Keeps the full path that load worked out, not the one written in the map, so that
        // mapTemplateGid can compare it with a template's tileset. Inline tilesets have no path
        // and are not listed.
        tilesetPaths.emplace_back(tileset.firstGid, external.path);
        return readTilesetBody(external, root, tileset);
    }

    // The part of a tileset that is the same inline and in a .tsx file.
    bool readTilesetBody(const SourceFile& file, const pugi::xml_node& node, TmxTileset tileset) {
        // `file` is the file that holds `node`, so image paths of an external tileset are resolved
        // beside that tileset and not beside the map. The tileset comes by value with its first
        // gid and source already filled in.
        tileset.name = node.attribute("name").value();
        if (!tmx::readInt(file, errors, node, "tilewidth", tileset.tileWidth) ||
            !tmx::readInt(file, errors, node, "tileheight", tileset.tileHeight) ||
            !tmx::readInt(file, errors, node, "spacing", tileset.spacing) ||
            !tmx::readInt(file, errors, node, "margin", tileset.margin) ||
            !tmx::readInt(file, errors, node, "tilecount", tileset.tileCount) ||
            !tmx::readInt(file, errors, node, "columns", tileset.columns))
            return false;
        if (const auto offset = node.child("tileoffset")) {
            if (!tmx::readFloat(file, errors, offset, "x", tileset.tileOffset.x) ||
                !tmx::readFloat(file, errors, offset, "y", tileset.tileOffset.y))
                return false;
        }
        if (const auto image = node.child("image")) {
            if (!readImage(file, image, tileset.imagePath, tileset.imageSize)) return false;
        }
        if (!tmx::readProperties(file, errors, node, tileset.properties)) return false;
        for (const auto tileNode : node.children("tile")) {
            // Starts out invalid, so that a tile without an id is refused rather than taken for
            // tile 0.
            int id = -1;
            if (!tmx::readInt(file, errors, tileNode, "id", id)) return false;
            // Widened to 64 bits so that the sum cannot wrap before it is compared. With first gid
            // 100, id 5 becomes gid 105.
            if (id < 0 || static_cast<std::uint64_t>(id) + tileset.firstGid > kTmxGidMask)
                return errors.fail(file, tileNode, "tile without a valid id");
            if (!budget.take(errors, file, tileNode, tmx::Budget::Kind::Tiles, 1)) return false;
            TmxTile tile;
            tile.gid = tileset.firstGid + static_cast<std::uint32_t>(id);
            // The class attribute is consulted only when there is no type attribute at all; an
            // empty type still wins.
            tile.type = tileNode.attribute("type") ? tileNode.attribute("type").value()
                                                   : tileNode.attribute("class").value();
            if (!tmx::readProperties(file, errors, tileNode, tile.properties)) return false;
            if (const auto image = tileNode.child("image")) {
                if (!readImage(file, image, tile.imagePath, tile.imageSize)) return false;
            }
            // Keyed by the gid in the map's numbering, so tiles of all tilesets share one table. A
            // repeated gid replaces the earlier tile.
            map._tiles[tile.gid] = std::move(tile);
        }
        map._tilesets.push_back(std::move(tileset));
        return true;
    }

    bool readImage(const SourceFile& file, const pugi::xml_node& image, std::string& path,
                   Size& size) {
        int width = 0, height = 0;
        if (!tmx::readInt(file, errors, image, "width", width) ||
            !tmx::readInt(file, errors, image, "height", height))
            return false;
        const std::string source = image.attribute("source").value();
        // An absent source must stay empty; resolving it would give a path made from the file's
        // own location, which callers could mistake for an image.
        path = source.empty() ? std::string() : tmx::resolveBeside(file.path, source);
        size = Size(static_cast<float>(width), static_cast<float>(height));
        return true;
    }

    // What a layer takes from the group layers around it.
    struct Inherited {
        Vec2 offset;
        bool visible = true;
        float opacity = 1.0f;
    };

    // Tile layers, object groups and groups (recursively) in file order.
    bool readLayers(const SourceFile& file, const pugi::xml_node& parent, const Inherited& outer,
                    int depth) {
        // Groups call this method again for their children, so the depth limit keeps a deeply
        // nested file from exhausting the stack. The map's root counts as depth 0.
        if (depth >= tmx::kMaxDepth)
            return errors.fail(file, parent, "group layers nested too deeply");
        for (const auto child : parent.children()) {
            const std::string_view kind = child.name();
            // Other children, such as tilesets, properties and image layers, are passed over
            // without an error.
            if (kind != "layer" && kind != "objectgroup" && kind != "group") continue;
            Vec2 offset;
            bool visible = true;
            float opacity = 1.0f;
            if (!tmx::readFloat(file, errors, child, "offsetx", offset.x) ||
                !tmx::readFloat(file, errors, child, "offsety", offset.y) ||
                !tmx::readBool(file, errors, child, "visible", visible) ||
                !tmx::readFloat(file, errors, child, "opacity", opacity))
                return false;
            // Offsets add up, opacities multiply, and one hidden group hides everything inside it.
            // A layer with offset 5 and opacity 0.5 in a group with offset 10 and opacity 0.5 ends
            // up at 15 and 0.25. The groups themselves are not stored, so this is the only trace
            // they leave on a layer.
            const Inherited own{outer.offset + offset, outer.visible && visible,
                                outer.opacity * opacity};
            bool ok = true;
            if (kind == "layer") ok = readTileLayer(file, child, own);
            if (kind == "objectgroup") ok = readObjectGroup(file, child, own);
            if (kind == "group") ok = readLayers(file, child, own, depth + 1);
            if (!ok) return false;
        }
        return true;
    }

    bool readTileLayer(const SourceFile& file, const pugi::xml_node& node, const Inherited& own) {
        TmxTileLayer layer;
        layer.name = node.attribute("name").value();
        layer.offset = own.offset;
        layer.visible = own.visible;
        layer.opacity = own.opacity;
        // The map's size is the default for a layer that gives no width or height of its own.
        layer.width = static_cast<int>(map._mapSize.width);
        layer.height = static_cast<int>(map._mapSize.height);
        if (!tmx::readInt(file, errors, node, "id", layer.id) ||
            !tmx::readInt(file, errors, node, "width", layer.width) ||
            !tmx::readInt(file, errors, node, "height", layer.height) ||
            !tmx::readProperties(file, errors, node, layer.properties))
            return false;
        // Has to come before the casts below, which would turn a negative size into a huge
        // unsigned one.
        if (layer.width < 0 || layer.height < 0)
            return errors.fail(file, node, "negative layer size");
        // Widened before multiplying: 100000 x 100000 is 10,000,000,000 cells, more than 32 bits
        // can hold.
        const std::uint64_t cells =
            static_cast<std::uint64_t>(layer.width) * static_cast<std::uint64_t>(layer.height);
        // Charged before the cells are read or allocated, so the size a file claims cannot by
        // itself cause a huge allocation.
        if (!budget.take(errors, file, node, tmx::Budget::Kind::Cells, cells)) return false;
        if (const auto data = node.child("data")) {
            if (!tmx::readLayerData(file, errors, data, cells, layer.gids)) return false;
        } else {
            // A layer without data gets zeros, so that a stored layer has width * height gids in
            // either case.
            layer.gids.assign(static_cast<size_t>(cells), 0);
        }
        map._layers.push_back(std::move(layer));
        return true;
    }

    // Objects are stored as value maps in file order, each charged to the budget before it is
    // read. Name and class come from the group's own element, while offset, visibility and opacity
    // already include the outer groups.
    bool readObjectGroup(const SourceFile& file, const pugi::xml_node& node, const Inherited& own) {
        TmxObjectGroup group;
        group.name = node.attribute("name").value();
        group.className = node.attribute("class").value();
        group.offset = own.offset;
        group.visible = own.visible;
        group.opacity = own.opacity;
        if (!tmx::readInt(file, errors, node, "id", group.id) ||
            !tmx::readProperties(file, errors, node, group.properties))
            return false;
        for (const auto objectNode : node.children("object")) {
            if (!budget.take(errors, file, objectNode, tmx::Budget::Kind::Objects, 1)) return false;
            ValueMap object;
            if (!readObject(file, objectNode, object)) return false;
            group.objects.push_back(Value(std::move(object)));
        }
        map._objectGroups.push_back(std::move(group));
        return true;
    }

    // The <object> of the template `name` (relative to `file`), or null (problem recorded).
    const SourceFile* loadTemplate(const SourceFile& file, const pugi::xml_node& node,
                                   const std::string& name) {
        // The resolved path is the cache key, so the same template named from different places is
        // parsed once if the paths come out equal.
        const std::string path = tmx::resolveBeside(file.path, name);
        auto found = templates.find(path);
        // Every use copies the template, so every use counts as reading it (the first
        // one is counted by load).
        if (found != templates.end() &&
            !budget.take(errors, file, node, tmx::Budget::Kind::InputBytes,
                         found->second->text.size()))
            return nullptr;
        if (found == templates.end()) {
            auto loaded = std::make_unique<SourceFile>();
            if (!load(file, node, tmx::resolveBeside(file.name, name), path, *loaded))
                return nullptr;
            const auto root = loaded->document.document_element();
            // Checked before the template is cached, so readObject can take the <object> child of
            // a returned template for granted.
            if (std::string_view(root.name()) != "template" || !root.child("object")) {
                errors.fail(*loaded, root, "not an object template");
                return nullptr;
            }
            found = templates.emplace(path, std::move(loaded)).first;
        }
        // The parser keeps ownership. The pointer stays good for the rest of the read, because
        // entries are never removed from `templates`.
        return found->second.get();
    }

    // A gid of a template's own tileset, moved into the map's gid space.
    bool mapTemplateGid(const SourceFile& templateFile, const pugi::xml_node& templateRoot,
                        std::uint32_t& gid) {
        // Keeps the tile's position within its tileset and swaps the first gid. If the template
        // has first gid 1 and the map has the same tileset at 101, gid 5 becomes 101 + (5 - 1) =
        // 105.
        const auto tileset = templateRoot.child("tileset");
        std::uint32_t firstGid = 0;
        if (!tileset || !tmx::readUint32(templateFile, errors, tileset, "firstgid", firstGid))
            return errors.fail(templateFile, templateRoot,
                               "tile object template without a tileset");
        // Compared the way the map's own tilesets were opened.
        std::string path =
            tmx::resolveBeside(templateFile.path, tileset.attribute("source").value());
        if (FileUtils::getInstance()->isFileExist(path))
            path = FileUtils::getInstance()->fullPathForFilename(path);
        // The flip flags are taken off first, as they would spoil the arithmetic, and are put back
        // on the mapped gid.
        const std::uint64_t id = gid & kTmxGidMask;
        for (const auto& [mapFirstGid, mapPath] : tilesetPaths) {
            // An id below the template's first gid cannot belong to this tileset, and the unsigned
            // subtraction below would wrap for it.
            if (mapPath != path || id < firstGid) continue;
            const std::uint64_t mapped = mapFirstGid + (id - firstGid);
            if (mapped > kTmxGidMask) break;
            gid = (gid & kTmxFlipFlags) | static_cast<std::uint32_t>(mapped);
            return true;
        }
        return errors.fail(templateFile, tileset, "the template's tileset is not used by the map");
    }

    // Builds one flat map of custom properties, attributes and shape. For a templated object,
    // values from the template are read against the template's file, so errors point there.
    bool readObject(const SourceFile& file, const pugi::xml_node& node, ValueMap& object) {
        // A templated object takes each attribute, property and shape it does not set
        // itself from its template.
        const SourceFile* templateFile = nullptr;
        pugi::xml_node base;
        if (const auto name = node.attribute("template")) {
            templateFile = loadTemplate(file, node, name.value());
            if (!templateFile) return false;
            base = templateFile->document.document_element().child("object");
            if (!tmx::readProperties(*templateFile, errors, base, object)) return false;
        }
        // Read after the template's properties, so that the object's own value replaces one of the
        // same name.
        if (!tmx::readProperties(file, errors, node, object)) return false;

        // Where an attribute comes from: the object itself, else its template.
        auto from = [&](const char* name) -> std::pair<const SourceFile*, pugi::xml_node> {
            // When neither side has the attribute, the template's element is returned and the
            // reader keeps its default. The file travels with the element so that a bad value is
            // reported where it is written.
            if (node.attribute(name) || !templateFile) return {&file, node};
            return {templateFile, base};
        };
        auto text = [&](const char* name) {
            return std::string(from(name).second.attribute(name).value());
        };
        auto number = [&](const char* name, double& out) {
            const auto [source, element] = from(name);
            return tmx::readDouble(*source, errors, element, name, out);
        };

        int id = 0;
        // Taken from the object alone, never from the template, since many objects can share one
        // template.
        if (!tmx::readInt(file, errors, node, "id", id)) return false;
        double x = 0, y = 0, width = 0, height = 0, rotation = 0;
        bool visible = true;
        if (!number("x", x) || !number("y", y) || !number("width", width) ||
            !number("height", height) || !number("rotation", rotation))
            return false;
        {
            const auto [source, element] = from("visible");
            if (!tmx::readBool(*source, errors, element, "visible", visible)) return false;
        }

        // Written after the custom properties, so a custom property called "x" or "name" gives way
        // to the built-in value.
        object["id"] = Value(id);
        object["name"] = Value(text("name"));
        object["type"] =
            Value(from("type").second.attribute("type") ? text("type") : text("class"));
        object["x"] = Value(x / scale);
        // Flips y to count upward from the bottom of the map and takes off the height. In a map
        // 3200 pixels high, y 100 with height 32 at scale 2 gives (3200 - 100 - 32) / 2 = 1534.
        object["y"] = Value((mapPixelHeight - y - height) / scale);
        object["width"] = Value(width / scale);
        object["height"] = Value(height / scale);
        object["rotation"] = Value(rotation);
        object["visible"] = Value(visible);

        const auto [gidSource, gidElement] = from("gid");
        // An object with a gid is a tile whatever shape elements it may contain, so this branch
        // returns without calling readShape.
        if (gidElement.attribute("gid")) {
            std::uint32_t gid = 0;
            if (!tmx::readUint32(*gidSource, errors, gidElement, "gid", gid)) return false;
            // Only a gid that comes from the template uses the template's numbering; one set on
            // the object is already in the map's and must not be moved again.
            if (gidSource == templateFile &&
                !mapTemplateGid(*templateFile, templateFile->document.document_element(), gid))
                return false;
            // With the flag bits removed the id fits an int. The flags are given as three separate
            // booleans instead.
            object["gid"] = Value(static_cast<int>(gid & kTmxGidMask));
            object["flippedHorizontally"] = Value((gid & kTmxFlippedHorizontally) != 0);
            object["flippedVertically"] = Value((gid & kTmxFlippedVertically) != 0);
            object["flippedDiagonally"] = Value((gid & kTmxFlippedDiagonally) != 0);
            object["shape"] = Value("tile");
            return true;
        }
        // The shape comes whole from one side: a single shape element of its own makes the object
        // ignore the template's shape. Plain rectangles have no element, so they cannot override a
        // template's shape.
        const bool ownShape = hasShape(node);
        return readShape(ownShape || !templateFile ? file : *templateFile,
                         ownShape || !templateFile ? node : base, object);
    }

    // Has to list the same kinds that readShape understands. A kind missing here would let the
    // template's shape replace the object's own.
    static bool hasShape(const pugi::xml_node& node) {
        for (const char* kind : {"ellipse", "point", "polygon", "polyline", "text", "capsule"}) {
            if (node.child(kind)) return true;
        }
        return false;
    }

    // Starts from rectangle, the shape of an object without a shape element, and lets each element
    // found replace it. If several are present the last test wins, so polyline beats polygon and
    // polygon beats text.
    bool readShape(const SourceFile& file, const pugi::xml_node& node, ValueMap& object) {
        object["shape"] = Value("rectangle");
        for (const char* kind : {"ellipse", "point", "capsule"}) {
            if (node.child(kind)) object["shape"] = Value(kind);
        }
        if (const auto text = node.child("text")) {
            object["shape"] = Value("text");
            object["text"] = Value(xmlText(text));
        }
        if (const auto polygon = node.child("polygon")) {
            ValueVector points;
            if (!readPoints(file, polygon, points)) return false;
            object["shape"] = Value("polygon");
            object["points"] = Value(std::move(points));
        }
        if (const auto polyline = node.child("polyline")) {
            ValueVector points;
            if (!readPoints(file, polyline, points)) return false;
            object["shape"] = Value("polyline");
            // Stored under a different key from a polygon's "points", so readers must choose the
            // key by shape.
            object["polylinePoints"] = Value(std::move(points));
        }
        return true;
    }

    // "x,y x,y ..." as written: pixels, y down, relative to the object.
    bool readPoints(const SourceFile& file, const pugi::xml_node& node, ValueVector& points) {
        std::string_view rest = node.attribute("points").value();
        while (true) {
            while (!rest.empty() && parse::isBlank(rest.front())) rest.remove_prefix(1);
            // The only successful way out. An absent or blank attribute therefore gives an empty
            // list and no error.
            if (rest.empty()) return true;
            size_t end = 0;
            while (end < rest.size() && !parse::isBlank(rest[end])) ++end;
            const std::string_view pair = rest.substr(0, end);
            rest.remove_prefix(end);
            const size_t comma = pair.find(',');
            double x = 0, y = 0;
            // Both halves must be numbers within 1e15 either way; "3" without a comma is refused,
            // while "3,-4.5" gives x 3 and y -4.5.
            if (comma == std::string_view::npos || !parse::real(pair.substr(0, comma), x) ||
                !parse::real(pair.substr(comma + 1), y) || std::fabs(x) > 1e15 ||
                std::fabs(y) > 1e15)
                return errors.fail(file, node, "point \"" + std::string(pair) + "\" is not x,y");
            if (!budget.take(errors, file, node, tmx::Budget::Kind::ShapePoints, 1)) return false;
            ValueMap point;
            point["x"] = Value(x);
            point["y"] = Value(y);
            points.push_back(Value(std::move(point)));
        }
    }
};

// Whatever was loaded before is discarded first, so a failed call leaves an empty map and not the
// old one.
bool TmxMap::initWithFile(const std::string& fileName, float contentScaleFactor) {
    *this = TmxMap();
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(fileName)) {
        QV_LOGE(tmx::kTag, "%s: file not found", fileName.c_str());
        return false;
    }
    SourceFile file;
    file.name = fileName;
    file.path = files->fullPathForFilename(fileName);
    // No map within the limits is larger, so a larger file is refused unread.
    auto text = files->getStringFromFile(file.path, TmxLimits::kInputBytes);
    if (!text) return false;  // FileUtils has logged why
    file.text = std::move(*text);
    return TmxParser::run(*this, file, contentScaleFactor);
}

// `mapPath` is not opened here. It is the base for the relative paths of tilesets, images and
// templates, and the name used in messages; when it is empty, messages say "(memory)" and the base
// stays empty.
bool TmxMap::initWithXml(std::string_view xml, const std::string& mapPath,
                         float contentScaleFactor) {
    *this = TmxMap();
    SourceFile file;
    file.name = mapPath.empty() ? std::string("(memory)") : mapPath;
    file.path = mapPath;
    if (TmxParser::refuseOversized(file.name, xml.size())) return false;
    file.text = std::string(xml);
    return TmxParser::run(*this, file, contentScaleFactor);
}

// Returns a shared default value for an unknown name, so the reference is valid either way, but
// absence cannot be told from a property holding such a value.
const Value& TmxMap::getProperty(const std::string& name) const {
    static const Value kAbsent;
    const Value* value = findValue(_properties, name);
    return value ? *value : kAbsent;
}

// Finds the first tileset that starts after the gid and steps back one. With tilesets at 1 and
// 101, gid 100 belongs to the first and 101 to the second. The tile count is not consulted, so a
// gid past the end of the last tileset still returns that tileset.
const TmxTileset* TmxMap::getTilesetForGID(std::uint32_t gid) const {
    gid &= kTmxGidMask;
    if (gid == 0) return nullptr;
    const auto after =
        std::upper_bound(_tilesets.begin(), _tilesets.end(), gid,
                         [](std::uint32_t id, const TmxTileset& t) { return id < t.firstGid; });
    return after == _tilesets.begin() ? nullptr : &*(after - 1);
}

// Knows only tiles that have a <tile> element in their tileset, so null does not mean that the gid
// is invalid. Flip flags are ignored.
const TmxTile* TmxMap::getTile(std::uint32_t gid) const {
    const auto found = _tiles.find(gid & kTmxGidMask);
    return found == _tiles.end() ? nullptr : &found->second;
}

// Gives a shared empty map for tiles without an entry, so callers can search the result without a
// null check.
const ValueMap& TmxMap::getPropertiesForGID(std::uint32_t gid) const {
    static const ValueMap kNone;
    const TmxTile* tile = getTile(gid);
    return tile ? tile->properties : kNone;
}

// Returns the first match in file order, including layers that sat inside groups. The pointer goes
// into the map's own storage and does not survive another init call.
const TmxTileLayer* TmxMap::getLayer(const std::string& name) const {
    for (const auto& layer : _layers) {
        if (layer.name == name) return &layer;
    }
    return nullptr;
}

// Searches object groups only, so a tile layer and an object group may share a name. As with
// getLayer, the first match wins and the pointer lasts until the map is loaded again.
const TmxObjectGroup* TmxMap::getObjectGroup(const std::string& name) const {
    for (const auto& group : _objectGroups) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

}  // namespace engine
