#pragma once
// The settings file: an XML document of typed entries, sorted by key.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <settings version="1">
//     <bool key="isPause">false</bool>
//     <int key="countTitle">2</int>
//     <float key="volume">0.5</float>
//     <double key="elapsed">12.25</double>
//     <string key="name">any text, kept exactly (blanks and line breaks included)</string>
//   </settings>
//
// Numbers are written in their shortest form that reads back to the same value, so a
// float or double survives a save unchanged. The reader is strict: an unknown element, a
// missing key, a malformed or non-finite number or another version makes the whole file
// unreadable (the store then keeps it aside and starts from defaults).

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One stored value; its kind is the alternative it holds.
using SettingValue = std::variant<bool, int, float, double, std::string>;
using SettingEntries = std::map<std::string, SettingValue, std::less<>>;

/// The file content for `entries`.
std::string writeSettings(const SettingEntries& entries);

/// Parses a settings file. False, `out` empty and a short `reason` (with the line) when
/// the text is not a readable settings file.
[[nodiscard]] bool readSettings(std::string_view text, SettingEntries& out, std::string& reason);

}  // namespace engine
