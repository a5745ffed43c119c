/*
 * Points the engine's shared file lookup and audio player at what a game test needs, and filters
 * the recorded audio calls by name. The setup functions change the two singletons, so their
 * settings outlast the caller. dropSilentAudio undoes only the audio half; the resource root and
 * search paths stay.
 */
#include "tests/game/support/GameFilesAndAudio.h"

#include <memory>
#include <utility>

#include "engine/audio/AudioPlayer.h"
#include "engine/io/FileUtils.h"

namespace qvtest {

engine::NullAudioBackend* useSilentAudio() {
    auto backend = std::make_unique<engine::NullAudioBackend>(true);
    // Taken before the move below empties `backend`. The player owns the object, so the pointer
    // must not be used once dropSilentAudio has run.
    engine::NullAudioBackend* recorder = backend.get();
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    audio->setBackend(std::move(backend));
    audio->setFileResolver([](const std::string& name) { return name; });
    return recorder;
}

void useGameFiles(std::initializer_list<const char*> firstFolders) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot("Resources");
    std::vector<std::string> folders(firstFolders.begin(), firstFolders.end());
    // Appended last: {"particle"} gives particle, images, data, fonts, sounds.
    for (const char* folder : {"images", "data", "fonts", "sounds"}) folders.emplace_back(folder);
    files->setSearchPaths(std::move(folders));
}

engine::NullAudioBackend* useGameFilesAndSilentAudio(
    std::initializer_list<const char*> firstFolders) {
    useGameFiles(firstFolders);
    return useSilentAudio();
}

void dropSilentAudio() {
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    audio->setBackend(nullptr);
    audio->setFileResolver({});
}

std::vector<std::string> recordedFiles(const engine::NullAudioBackend& backend,
                                       const std::string& name) {
    std::vector<std::string> files;
    for (const engine::AudioCall& call : backend.calls())
        if (call.name == name) files.push_back(call.file);
    return files;
}

}  // namespace qvtest
