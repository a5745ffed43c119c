#pragma once
// Sprite frames for game tests without image files: each name gets its own frame of a
// small solid texture, registered in the sprite-frame cache.

#include <initializer_list>
#include <string>

namespace engine {
class SpriteFrame;
}  // namespace engine

namespace qvtest {

/// Registers a `width` x `height` pixel frame under each name; returns the last one.
engine::SpriteFrame* addTestFrames(std::initializer_list<std::string> names, int width = 8,
                                   int height = 8);

}  // namespace qvtest
