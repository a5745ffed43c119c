#pragma once
// Shared by the parts of the TMX reader (not part of the engine's interface): one parsed
// file of a map (the .tmx, an external .tsx or an object template .tx), the first error of
// a read, and strict attribute readers that record what was wrong and where.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/Value.h"
#include "engine/io/TmxMap.h"

namespace engine::tmx {

inline constexpr const char* kTag = "tmx";
/// Deepest accepted nesting of group layers and of class properties.
inline constexpr int kMaxDepth = TmxLimits::kDepth;

struct SourceFile {
    std::string name;  ///< as named to the reader, for messages
    std::string path;  ///< as opened; files it names are relative to its folder
    std::string text;
    pugi::xml_document document;
};

/// Keeps the first problem of a read, already located ("name: line N: <element>: why").
class Errors {
public:
    /// Records `message` at `node` of `file` (unless a problem is recorded already); false.
    bool fail(const SourceFile& file, const pugi::xml_node& node, const std::string& message);
    /// Records a problem that has no element.
    bool fail(const std::string& message);
    bool failed() const { return !_first.empty(); }
    const std::string& message() const { return _first; }

private:
    std::string _first;
};

/// What a map read has taken so far, against TmxLimits. Each amount is taken before the
/// memory for it is allocated.
class Budget {
public:
    enum class Kind { InputBytes, Cells, Objects, ShapePoints, Tiles };
    /// Takes `amount` of `kind`; false and a recorded problem at `node` of `file` (or at
    /// the file, for a null node) when that passes the limit.
    bool take(Errors& errors, const SourceFile& file, const pugi::xml_node& node, Kind kind,
              std::uint64_t amount);
    /// How much of `kind` can still be taken.
    std::uint64_t left(Kind kind) const;

private:
    std::uint64_t _used[5] = {};
};

/// Parses `file.text` into `file.document`; false and a recorded problem when it is not
/// well-formed XML.
bool parseXml(SourceFile& file, Errors& errors);

/// Readers of one attribute of `node`. An absent attribute leaves `out` unchanged and
/// succeeds; one that is present but malformed records a problem and fails.
bool readInt(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
             int& out);
bool readUint32(const SourceFile& file, Errors& errors, const pugi::xml_node& node,
                const char* name, std::uint32_t& out);
bool readDouble(const SourceFile& file, Errors& errors, const pugi::xml_node& node,
                const char* name, double& out);
bool readFloat(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
               float& out);
/// "1"/"0" (what Tiled writes for visible and infinite) or "true"/"false".
bool readBool(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
              bool& out);

/// The typed properties of `owner` (its <properties> child) added to `out`; false and a
/// recorded problem when one is malformed.
bool readProperties(const SourceFile& file, Errors& errors, const pugi::xml_node& owner,
                    ValueMap& out, int depth = 0);

/// The `cells` global ids of a layer's <data> element, in any of its encodings.
bool readLayerData(const SourceFile& file, Errors& errors, const pugi::xml_node& data,
                   std::uint64_t cells, std::vector<std::uint32_t>& gids);

/// `name` relative to the folder of `base` (a file path), normalised; absolute names stay.
std::string resolveBeside(const std::string& base, const std::string& name);

}  // namespace engine::tmx
