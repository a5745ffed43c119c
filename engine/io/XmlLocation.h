#pragma once
// "line N: <element>: " prefixes for the messages of the XML readers.

#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace engine {

/// "line N: " for a byte offset into `xml` ("" when the offset is outside it).
std::string xmlOffsetLocation(std::string_view xml, std::ptrdiff_t offset);

/// "line N: <name>: " for an element of a document parsed in place from `xml`.
std::string xmlLocation(std::string_view xml, const pugi::xml_node& node);

}  // namespace engine
