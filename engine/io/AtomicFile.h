#pragma once
// Replaces a file so that a reader, or a process killed at any moment, sees either the old
// content or the new one, never a mix: write a temporary file in the same folder, fsync it,
// rename it over the target, fsync the folder.

#include <string>
#include <string_view>

namespace engine {

/// Atomically and durably replaces `path` with `content` (file mode 0600). On failure the
/// old file is untouched, the temporary is removed and `reason` says why.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& reason);

}  // namespace engine
