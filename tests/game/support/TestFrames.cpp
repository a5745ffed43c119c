#include "tests/game/support/TestFrames.h"

#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace qvtest {

engine::SpriteFrame* addTestFrames(std::initializer_list<std::string> names, int width,
                                   int height) {
    const std::vector<uint8_t> white(static_cast<size_t>(width * height * 4), 255);
    engine::SpriteFrame* last = nullptr;
    for (const std::string& name : names) {
        engine::Texture2D* texture = engine::Texture2D::createWithRgba(white.data(), width, height);
        last = engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(last, name);
    }
    return last;
}

}  // namespace qvtest
