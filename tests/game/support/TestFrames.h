#pragma once
// Sprite frames for game tests: frames without image files (each name gets its own frame
// of a small solid texture, registered in the sprite-frame cache), and the game's sheets
// with one frame missing.

#include <initializer_list>
#include <string>

namespace engine {
class SpriteFrame;
}  // namespace engine

namespace qvtest {

/// Registers a `width` x `height` pixel frame under each name; returns the last one.
engine::SpriteFrame* addTestFrames(std::initializer_list<std::string> names, int width = 8,
                                   int height = 8);

/// Loads the sheet `plist` afresh into the cache, then drops its frame `frame`: what a sheet
/// lacking that frame leaves for the screens built next. False when the sheet does not load.
bool loadSheetWithout(const std::string& plist, const std::string& frame);

/// The text of a plist sheet with the entry of `frame` taken out (unchanged when it has
/// none).
std::string sheetTextWithout(const std::string& plistText, const std::string& frame);

}  // namespace qvtest
