#include "Utils/ScreenSheet.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/ScenarioHarness.h"

namespace {

constexpr const char* kResultSheet = "ending_gameimage.plist";
constexpr const char* kResultTexture = "ending_gameimage.png";
constexpr const char* kTitleSheet = "title_gameimage.plist";
constexpr const char* kTitleTexture = "title_gameimage.png";

class ScreenSheetTest : public ::testing::Test {
protected:
    ScreenSheetTest() {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot("Resources");
        files->setSearchPaths({"images"});
    }
    ~ScreenSheetTest() override { engine::SpriteFrameCache::destroyInstance(); }

    static bool hasFrame(const char* name) {
        return engine::SpriteFrameCache::getInstance()->findSpriteFrame(name) != nullptr;
    }
    static bool hasTexture(const char* key) {
        return engine::TextureCache::getInstance()->getTextureForKey(key) != nullptr;
    }

    qvtest::ScenarioHarness _harness;
};

// A screen built while the one before it is still leaving keeps the sheet it builds from;
// the last holder of a sheet takes its frames and texture away, and only that sheet's.
TEST_F(ScreenSheetTest, TheLastHolderOfASheetUnloadsItAndNoOtherSheet) {
    auto leaving = std::make_unique<ScreenSheet>(kResultSheet, kResultTexture);
    auto coming = std::make_unique<ScreenSheet>(kResultSheet, kResultTexture);
    const ScreenSheet title(kTitleSheet, kTitleTexture);
    EXPECT_EQ(ScreenSheet::holders(kResultSheet), 2);
    ASSERT_TRUE(hasFrame("result_back.png"));
    ASSERT_TRUE(hasTexture(kResultTexture));

    leaving.reset();
    EXPECT_EQ(ScreenSheet::holders(kResultSheet), 1);
    EXPECT_TRUE(hasFrame("result_back.png"));
    EXPECT_TRUE(hasTexture(kResultTexture));

    coming.reset();
    EXPECT_EQ(ScreenSheet::holders(kResultSheet), 0);
    EXPECT_FALSE(hasFrame("result_back.png"));
    EXPECT_FALSE(hasTexture(kResultTexture));
    EXPECT_TRUE(hasFrame("title_back.png")) << "another sheet stays";
    EXPECT_TRUE(hasTexture(kTitleTexture));
    EXPECT_EQ(ScreenSheet::holders(kTitleSheet), 1);

    // A sheet held again after it went is loaded again.
    const ScreenSheet again(kResultSheet, kResultTexture);
    EXPECT_TRUE(hasFrame("result_back.png"));
}

}  // namespace
