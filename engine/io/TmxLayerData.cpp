// The cells of a tile layer: CSV, base64 (plain, zlib or gzip) or one <tile> per cell.

#include <cstring>

#include "engine/io/Base64.h"
#include "engine/io/Inflate.h"
#include "engine/io/NumberParse.h"
#include "engine/io/TmxReadContext.h"
#include "engine/io/XmlText.h"

namespace engine::tmx {
namespace {

// Appends to `gids`, so it relies on readLayerData having emptied it, and only refuses too many
// cells; too few is caught by the caller's final count. For 2 x 2 cells, "1,0,\n0,7" yields 1, 0,
// 0, 7.
bool readCsv(const SourceFile& file, Errors& errors, const pugi::xml_node& data,
             std::uint64_t cells, std::vector<std::uint32_t>& gids) {
    const std::string text = xmlText(data);
    std::string_view rest = text;
    while (!parse::trim(rest).empty()) {
        const size_t comma = rest.find(',');
        const std::string_view token = rest.substr(0, comma);
        std::uint32_t gid = 0;
        if (!parse::integer(token, gid))
            return errors.fail(
                file, data,
                "CSV cell \"" + std::string(parse::trim(token)) + "\" is not a tile id");
        // Tested before the push, so overlong text stops at the first surplus cell instead of
        // growing the vector; exactly `cells` entries still pass.
        if (gids.size() == cells)
            return errors.fail(file, data, "more than " + std::to_string(cells) + " cells");
        gids.push_back(gid);
        // The last token has no comma after it. Without this break, `comma + 1` would wrap to 0,
        // nothing would be removed and the same token would be read again.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        // Tiled ends every row with a comma except the last; a trailing comma is not a cell.
    }
    return true;
}

bool readBase64(const SourceFile& file, Errors& errors, const pugi::xml_node& data,
                std::uint64_t cells, std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> bytes;
    if (!decodeBase64(xmlText(data), bytes)) return errors.fail(file, data, "broken base64 text");
    const std::string_view compression = data.attribute("compression").value();
    // Four bytes per cell: a 10 x 10 layer needs 400 bytes once any compression is undone.
    const size_t expected = static_cast<size_t>(cells) * 4;
    if (compression == "zlib" || compression == "gzip") {
        std::vector<std::uint8_t> inflated;
        std::string reason;
        const auto format =
            compression == "zlib" ? CompressionFormat::Zlib : CompressionFormat::Gzip;
        // The decoding loop below reads `expected` bytes without checking, so this call has to
        // deliver exactly that many; the uncompressed case compares the size itself.
        if (!inflateExactly(bytes.data(), bytes.size(), format, expected, inflated, reason))
            return errors.fail(file, data, std::string(compression) + " data: " + reason);
        bytes = std::move(inflated);
    } else if (!compression.empty()) {
        return errors.fail(file, data,
                           "compression \"" + std::string(compression) + "\" is not supported");
    } else if (bytes.size() != expected) {
        return errors.fail(
            file, data,
            std::to_string(bytes.size()) + " bytes of cells, expected " + std::to_string(expected));
    }
    gids.resize(static_cast<size_t>(cells));
    for (size_t i = 0; i < gids.size(); ++i) {
        const std::uint8_t* b = bytes.data() + i * 4;  // little-endian
        // Each byte is widened before its shift, because a promoted signed int could not hold a
        // high byte moved up by 24. Bytes 01 00 00 80 give 0x80000001, so high bits stay in the
        // stored gid.
        gids[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                  std::uint32_t(b[3]) << 24;
    }
    return true;
}

// Takes one cell per element in document order, with the same surplus check before each push as
// readCsv.
bool readTileElements(const SourceFile& file, Errors& errors, const pugi::xml_node& data,
                      std::uint64_t cells, std::vector<std::uint32_t>& gids) {
    for (const auto tile : data.children("tile")) {
        if (gids.size() == cells)
            return errors.fail(file, tile, "more than " + std::to_string(cells) + " cells");
        std::uint32_t gid = 0;  // a <tile/> without gid is an empty cell
        if (!readUint32(file, errors, tile, "gid", gid)) return false;
        gids.push_back(gid);
    }
    return true;
}

}  // namespace

// Picks one reader by the encoding attribute. On success `gids` holds exactly `cells` entries in
// file order; on failure it may hold part of them, so the caller has to drop it.
bool readLayerData(const SourceFile& file, Errors& errors, const pugi::xml_node& data,
                   std::uint64_t cells, std::vector<std::uint32_t>& gids) {
    gids.clear();
    if (data.child("chunk"))
        return errors.fail(file, data, "chunked layer data (infinite maps) is not supported");
    const std::string_view encoding = data.attribute("encoding").value();
    bool ok = false;
    if (encoding == "csv") {
        ok = readCsv(file, errors, data, cells, gids);
    } else if (encoding == "base64") {
        ok = readBase64(file, errors, data, cells, gids);
    } else if (encoding.empty()) {
        ok = readTileElements(file, errors, data, cells, gids);
    } else {
        return errors.fail(file, data,
                           "encoding \"" + std::string(encoding) + "\" is not supported");
    }
    if (!ok) return false;
    // The readers stop at surplus cells, so what this catches is a CSV or element list that ends
    // early, such as 99 cells for a 10 x 10 layer.
    if (gids.size() != cells)
        return errors.fail(
            file, data, std::to_string(gids.size()) + " cells, expected " + std::to_string(cells));
    return true;
}

}  // namespace engine::tmx
