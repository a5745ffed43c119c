#pragma once
// What every test that builds the game's nodes sets up first: the game's resource root and
// folders, and an audio player that plays nothing but records each call, with file names
// kept as they are given (so that a test compares the names the game asked for).

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/NullAudioBackend.h"

namespace qvtest {

/// Gives the audio player a silent backend that records, and a resolver that keeps every
/// name; returns the backend (the player owns it).
engine::NullAudioBackend* useSilentAudio();
/// The game's resource root and its images, data, fonts and sounds folders, searched after
/// `firstFolders`.
void useGameFiles(std::initializer_list<const char*> firstFolders = {});
/// `useGameFiles`, then `useSilentAudio`.
engine::NullAudioBackend* useGameFilesAndSilentAudio(
    std::initializer_list<const char*> firstFolders = {});
/// Takes the backend and the resolver back from the audio player.
void dropSilentAudio();

/// Files of the calls named `name` that `backend` recorded, oldest first.
std::vector<std::string> recordedFiles(const engine::NullAudioBackend& backend,
                                       const std::string& name);

}  // namespace qvtest
