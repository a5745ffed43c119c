/*
 * Queues captures on a renderer between beginFrame and endFrame and reads the answer after the
 * following beginFrame. GeometryRenderer hands back a small prepared pixel buffer as its
 * framebuffer, while NullRenderer serves as the backend with nothing to read. The fixture points
 * the writable path at a temporary folder before a test and resets FileUtils afterwards, and
 * recordInto collects what the callbacks report.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/render/NullRenderer.h"

using namespace engine;

namespace {

FrameInfo frame() {
    return {Rect(0, 0, 4, 2), 4, 2, Color4F{0, 0, 0, 1}};
}

struct Result {
    int calls = 0;
    bool succeeded = false;
    std::string path;
};

// The callback keeps a reference to `result`, so the Result must outlive the beginFrame that
// answers the capture.
CaptureCallback recordInto(Result& result) {
    return [&result](bool succeeded, const std::string& path) {
        ++result.calls;
        result.succeeded = succeeded;
        result.path = path;
    };
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setWritablePath(_dir.path()); }
    void TearDown() override { FileUtils::getInstance()->reset(); }
    rendertest::TempDir _dir;
};

}  // namespace

// The frame is read back after it is drawn and written under the writable path; the
// callback comes on the next frame, before anything of it is queued.
TEST_F(CaptureTest, WritesThePngAndAnswersOnTheNextFrame) {
    rendertest::GeometryRenderer renderer;
    renderer.pixelWidth = 4;
    renderer.pixelHeight = 2;
    // Eight RGBA pixels fill the 4 x 2 frame, 32 bytes in all. Red climbs from 0 to 210 in steps
    // of 30, so a swapped row or column would change the comparison at the end.
    for (int i = 0; i < 8; ++i)
        renderer.pixels.insert(renderer.pixels.end(), {uint8_t(i * 30), 20, 30, 255});

    Result result;
    renderer.beginFrame(frame());
    renderer.captureScreen(recordInto(result), "result.png");
    renderer.endFrame();
    EXPECT_EQ(result.calls, 0);
    renderer.beginFrame(frame());
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(std::filesystem::path(result.path), std::filesystem::path(_dir / "result.png"));
    renderer.endFrame();
    renderer.beginFrame(frame());
    EXPECT_EQ(result.calls, 1) << "answered once";

    Image written;
    ASSERT_TRUE(written.initWithFile(result.path, false));
    EXPECT_EQ(written.getWidth(), 4);
    EXPECT_EQ(written.getHeight(), 2);
    EXPECT_EQ(written.getPixels(), renderer.pixels);
}

TEST_F(CaptureTest, RefusedNamesAndMissingPixelsFailThroughTheCallback) {
    qvtest::LogCapture log(engine::LogLevel::Warning);
    struct Case {
        const char* name;
        std::string fileName;
        bool withPixels;
    };
    const std::vector<Case> cases = {
        {"parent folder", "../escape.png", true},
        {"sub folder", "sub/result.png", true},
        {"absolute", "/tmp/result.png", true},
        {"backslash", "a\\b.png", true},
        {"empty", "", true},
        {"no pixels (null backend)", "result.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullRenderer null;
        rendertest::GeometryRenderer drawing;
        drawing.pixels.assign(4 * 2 * 4, 255);
        drawing.pixelWidth = 4;
        drawing.pixelHeight = 2;
        // The cast gives both branches the type Renderer&, so the conditional binds to one of the
        // two live objects without copying.
        Renderer& renderer = c.withPixels ? static_cast<Renderer&>(drawing) : null;
        Result result;
        renderer.beginFrame(frame());
        renderer.captureScreen(recordInto(result), c.fileName);
        renderer.endFrame();
        renderer.beginFrame(frame());
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(result.succeeded);
    }
    // The cases share one folder, so this also covers the last one, whose name is acceptable but
    // whose backend has no pixels: a failed read-back must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(_dir / "result.png"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(_dir.path()).parent_path() / "escape.png"));
    EXPECT_GE(log.lines().size(), cases.size());
}

TEST_F(CaptureTest, AChosenPathIsWrittenAsGiven) {
    rendertest::GeometryRenderer renderer;
    renderer.pixels.assign(4 * 2 * 4, 200);
    renderer.pixelWidth = 4;
    renderer.pixelHeight = 2;
    Result result;
    const std::string path = _dir / "shot.png";
    renderer.beginFrame(frame());
    renderer.captureScreenToPath(recordInto(result), path);
    renderer.captureScreenToPath(recordInto(result), "");  // refused, answered too
    renderer.endFrame();
    renderer.beginFrame(frame());
    // Both requests report into the same Result, so the count shows that each was answered, while
    // `succeeded` would hold just the latest answer. The file itself is therefore checked for the
    // first request.
    EXPECT_EQ(result.calls, 2);
    EXPECT_TRUE(std::filesystem::exists(path));
}
