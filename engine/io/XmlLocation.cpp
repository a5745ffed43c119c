#include "engine/io/XmlLocation.h"

#include <algorithm>

namespace engine {

std::string xmlOffsetLocation(std::string_view xml, std::ptrdiff_t offset) {
    // The end itself, offset == size, still counts as inside; a negative offset gives "".
    if (offset < 0 || static_cast<size_t>(offset) > xml.size()) return {};
    const auto line = 1 + std::count(xml.begin(), xml.begin() + offset, '\n');
    return "line " + std::to_string(line) + ": ";
}

std::string xmlLocation(std::string_view xml, const pugi::xml_node& node) {
    std::string location = xmlOffsetLocation(xml, node.offset_debug());
    if (node.type() == pugi::node_element) location += std::string("<") + node.name() + ">: ";
    return location;
}

}  // namespace engine
