#pragma once
// Small helpers on '/'-separated path strings. They work on text only and never touch the
// file system, so the same rules hold for disk paths and for asset names on a phone.

#include <string>
#include <string_view>

namespace engine {

/// True for "/..." (the only absolute form the engine uses).
bool isAbsolutePath(std::string_view path);

/// `base` + "/" + `name` with exactly one separator; an empty side yields the other side.
/// An absolute `name` is returned unchanged.
std::string joinPath(std::string_view base, std::string_view name);

/// Everything before the last '/' ("" for a bare name, "/" for a file at the root).
std::string directoryOf(std::string_view path);

/// The part after the last '/'.
std::string fileNameOf(std::string_view path);

/// Removes "." segments, empty segments and "name/.." pairs ("data/../x.tsx" → "x.tsx").
/// Leading ".." of a relative path are kept; ".." never climbs above a leading "/".
std::string normalizePath(std::string_view path);

/// A single file name: non-empty, no '/', no '\\', no NUL, not "." or "..". Used before a
/// name is put under the writable path, so input can never leave that folder.
bool isPlainFileName(std::string_view name);

}  // namespace engine
