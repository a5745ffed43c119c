#pragma once
// Replaces a file so that a reader, or a process killed at any moment, sees either the old
// content or the new one, never a mix: write a temporary file in the same folder, fsync it,
// rename it over the target, fsync the folder.
//
// Every replacement writes its own temporary file ("<name>.tmp-XXXXXX", a fresh name each
// time), so two writers of the same target, in one process or in two, never write into
// each other's file; the rename is the only step that publishes. A writer killed half-way
// leaves its temporary behind: removeStaleTemporaries clears them where the caller knows
// that no other writer is at work (the settings store does it under its folder lock).
//
// A write that runs into the file-size limit or a full disk fails with its reason; the
// process ignores SIGXFSZ from the first write on, so the limit is an error, not a kill.

#include <string>
#include <string_view>

namespace engine {

/// One replacement of `target`: `write` makes the durable temporary file, `commit`
/// publishes it. Destroyed without a commit, it removes its temporary.
class AtomicReplacement {
public:
    explicit AtomicReplacement(std::string target);
    ~AtomicReplacement();
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;

    /// Writes `content` to a new temporary file beside the target (mode 0600) and fsyncs
    /// it. False, no temporary left, and `reason` says why.
    bool write(std::string_view content, std::string& reason);
    /// Renames the temporary over the target and fsyncs the folder. False (temporary
    /// removed, target untouched) and `reason` when the rename fails.
    bool commit(std::string& reason);

private:
    std::string _target;
    std::string _temporary;  // "" when there is none
};

/// Atomically and durably replaces `path` with `content` (file mode 0600). On failure the
/// old file is untouched, no temporary is left and `reason` says why.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& reason);

/// The prefix of every temporary file made for `target` (a file name, no folder).
std::string temporaryPrefixFor(const std::string& target);

/// Removes the temporaries left beside `target` by writers that died half-way. Only safe
/// while no other writer of `target` can be at work.
void removeStaleTemporaries(const std::string& target);

/// Fsyncs the folder `folder` ("" = the working directory), so a rename in it survives a
/// power cut. Errors are ignored: the rename itself has happened.
void syncFolder(const std::string& folder);

}  // namespace engine
