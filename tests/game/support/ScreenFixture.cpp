/*
 * Builds the surroundings of a screen test and tears them down in a fixed order. The harness,
 * settings and recording host are members, so they are ready before the constructor body lays out
 * the frame and sets up files and audio. They also outlast the destructor body, so a screen that
 * is leaving can still reach them. The audio helpers read the backend that the player owns.
 */
#include "tests/game/support/ScreenFixture.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/GameFilesAndAudio.h"

namespace qvtest {

ScreenFixture::ScreenFixture() {
    useFrame(1136, 640);
    _audioBackend = useGameFilesAndSilentAudio({"particle"});
}

ScreenFixture::~ScreenFixture() {
    // The screens go (and unload their sheets) before the caches they use.
    _harness.runScene(engine::Scene::create());
    // Frames must run here, while the audio backend and the frame cache still exist, so that the
    // old screen is gone before both are dropped.
    _harness.advanceFrames(2);
    dropSilentAudio();
    engine::SpriteFrameCache::destroyInstance();
}

void useGameFrame(ScenarioHarness& harness, float width, float height) {
    harness.director().setFrameSize(width, height);
    harness.director().setContentScaleFactor(2.0f);
    harness.setDesignResolution(568, 320);
}

void ScreenFixture::useFrame(float width, float height) {
    useGameFrame(_harness, width, height);
}

engine::Size ScreenFixture::visible() const {
    return _harness.director().getVisibleSize();
}

bool ScreenFixture::loadSheets(std::initializer_list<const char*> plists) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    bool loaded = true;
    // The load stands left of `&&`, so the sheets after a failed one are still loaded.
    for (const char* plist : plists) loaded = frames->addSpriteFramesWithFile(plist) && loaded;
    return loaded;
}

std::vector<std::string> ScreenFixture::audioFiles(const std::string& name) const {
    return recordedFiles(*_audioBackend, name);
}

int ScreenFixture::audioCount(const std::string& name) const {
    return static_cast<int>(audioFiles(name).size());
}

std::vector<std::string> ScreenFixture::takeEffects() {
    std::vector<std::string> files;
    for (const engine::AudioCall& call : _audioBackend->calls()) {
        if (call.name != "playEffect") continue;
        EXPECT_FALSE(call.loop) << call.file;
        EXPECT_FLOAT_EQ(call.pitch, 1.0f) << call.file;
        EXPECT_FLOAT_EQ(call.pan, 0.0f) << call.file;
        EXPECT_FLOAT_EQ(call.gain, 1.0f) << call.file;
        files.push_back(call.file);
    }
    // Clears calls of every name, not just effects, so read audioFiles or audioCount first.
    _audioBackend->clearCalls();
    return files;
}

}  // namespace qvtest
