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
// float or double survives a save unchanged.
//
// The reader is strict about what it knows and lenient about what it does not. Text that
// is not well-formed XML, another root, or an entry of a known kind that is damaged (no
// key, a malformed or non-finite number, elements inside it, stray text beside it) makes
// the whole file unreadable: the store then keeps it aside and turns to its backup. An
// element of another kind, an attribute other than those above or another version (a
// newer or hand-edited file) is skipped, and every entry the reader knows is kept; the
// skipped parts are not written back by the next save.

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
/// the text is not a readable settings file. When it is, `skipped` (if given) describes
/// the parts that were skipped ("line 3: <long>: unknown kind, and 2 more"; "" for none).
[[nodiscard]] bool readSettings(std::string_view text, SettingEntries& out, std::string& reason,
                                std::string* skipped = nullptr);

}  // namespace engine
