#pragma once
// The text of an element, as the XML readers (plist, TMX, settings) take it.

#include <string>

#include <pugixml.hpp>

namespace engine {

/// All character data of `node`, joined again where pugixml splits it around CDATA sections.
inline std::string xmlText(const pugi::xml_node& node) {
    std::string text;
    for (const auto child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

}  // namespace engine
