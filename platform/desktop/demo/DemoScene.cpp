#include "platform/desktop/demo/DemoScene.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/TransitionFade.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace demo {
namespace {

using namespace engine;

/// A textured polygon drawn by its own command with client-side arrays, position +
/// texture coordinate and a uniform colour: the path the game's filled polygons take.
class PatternPolygon : public Node {
public:
    static PatternPolygon* create(Texture2D* texture, const std::vector<Vec2>& outline) {
        auto* node = new (std::nothrow) PatternPolygon();
        if (node && node->initWithOutline(texture, outline)) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        if (_positions.size() < 6) return;
        _command.init(getGlobalZOrder(), nodeToWorld);
        renderer.addCustomCommand(&_command);
    }

protected:
    void updateColor() override {
        if (!_state) return;
        const float opacity = getDisplayedOpacity() / 255.0f;
        const Color3B color = getDisplayedColor();
        // The texture is premultiplied, so the colour is too.
        _state->setUniformColor("u_color", {color.r / 255.0f * opacity, color.g / 255.0f * opacity,
                                            color.b / 255.0f * opacity, opacity});
    }

private:
    bool initWithOutline(Texture2D* texture, const std::vector<Vec2>& outline) {
        if (!texture || outline.size() < 3) return false;
        _texture = texture;
        if (texture->isPowerOfTwo()) {
            texture->setTexParameters(
                {TexParam::kLinear, TexParam::kLinear, TexParam::kRepeat, TexParam::kRepeat});
        }
        _state =
            ProgramState::create(ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor));
        if (!_state) return false;
        // A fan from the first point: the outline is convex.
        const float scale = Director::getInstance()->getContentScaleFactor();
        for (size_t i = 1; i + 1 < outline.size(); ++i) {
            for (const Vec2& p : {outline[0], outline[i], outline[i + 1]}) {
                _positions.insert(_positions.end(), {p.x, p.y});
                _texCoords.insert(_texCoords.end(),
                                  {p.x / texture->getPixelsWide() * scale,
                                   1.0f - p.y / texture->getPixelsHigh() * scale});
            }
        }
        _state->setVertexAttribArray("a_position", 2, _positions.data());
        _state->setVertexAttribArray("a_texCoord", 2, _texCoords.data());
        updateColor();
        _command.func = [this](Renderer& renderer, const AffineTransform& transform) {
            ArrayDraw arrays;
            arrays.programState = _state.get();
            arrays.texture = _texture.get();
            arrays.blend = BlendFunc::alphaPremultiplied();
            arrays.modelToWorld = transform;
            arrays.vertexCount = static_cast<int>(_positions.size() / 2);
            renderer.drawArrays(arrays);
            renderer.checkGraphicsError("PatternPolygon::draw", __LINE__);
        };
        return true;
    }

    RefPtr<Texture2D> _texture;
    RefPtr<ProgramState> _state;
    std::vector<float> _positions;
    std::vector<float> _texCoords;
    CustomCommand _command;
};

/// Takes every touch and leaves a dot wherever it went; a motion streak follows it.
class TrailLayer : public Layer {
public:
    static TrailLayer* create() {
        auto* layer = new (std::nothrow) TrailLayer();
        if (layer && layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    bool init() override {
        if (!Layer::init()) return false;
        _dots = DrawNode::create();
        if (_dots) addChild(_dots, 2);
        _streak = MotionStreak::create(0.5f, 2.0f, 10.0f, Color3B(255, 240, 120), nullptr);
        if (_streak) addChild(_streak, 1);
        setTouchEnabled(true);
        return true;
    }

    bool onTouchBegan(Touch* touch, Event*) override {
        if (_streak) _streak->setPosition(convertTouchToNodeSpace(touch));
        mark(convertTouchToNodeSpace(touch));
        return true;
    }
    void onTouchMoved(Touch* touch, Event*) override { mark(convertTouchToNodeSpace(touch)); }

private:
    void mark(const Vec2& point) {
        if (_streak) _streak->setPosition(point);
        if (!_dots) return;
        if (++_count > 4000) {  // keep the node small on long drags
            _dots->clear();
            _count = 0;
        }
        _dots->drawDot(
            point, 6.0f,
            Color4F{kTrailRed / 255.0f, kTrailGreen / 255.0f, kTrailBlue / 255.0f, 1.0f});
    }

    DrawNode* _dots = nullptr;
    MotionStreak* _streak = nullptr;
    int _count = 0;
};

}  // namespace

DemoScene* DemoScene::create() {
    auto* scene = new (std::nothrow) DemoScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const Vec2 center = origin + Vec2{visible.width / 2, visible.height / 2};

    if (auto* background =
            LayerColor::create(Color4B(kBackgroundRed, kBackgroundGreen, kBackgroundBlue, 255))) {
        addChild(background, 0);
    }
    // Bars on the visible edges: the fixed-height policy keeps them at the window's sides.
    for (float x : {origin.x, origin.x + visible.width - 8.0f}) {
        if (auto* bar = LayerColor::create(Color4B(250, 200, 40, 255), 8.0f, visible.height)) {
            bar->setPosition(x, origin.y);
            addChild(bar, 1);
        }
    }
    if (auto* band = LayerColor::create(Color4B(26, 24, 23, 160), visible.width, 40.0f)) {
        band->setPosition(origin.x, origin.y);
        addChild(band, 1);
    }

    if (Texture2D* pattern = TextureCache::getInstance()->addImage("pattern_bg.png")) {
        const float r = std::fmin(visible.width, visible.height) * 0.28f;
        std::vector<Vec2> hexagon;
        for (int i = 0; i < 6; ++i) {
            const float angle = degreesToRadians(60.0f * static_cast<float>(i));
            hexagon.push_back({r * std::cos(angle), r * std::sin(angle)});
        }
        if (auto* polygon = PatternPolygon::create(pattern, hexagon)) {
            polygon->setPosition(center);
            addChild(polygon, 2);
        }
    }

    if (auto* frame = DrawNode::create()) {
        const float w = visible.width * 0.42f, h = visible.height * 0.36f;
        const Vec2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        for (int i = 0; i < 4; ++i)
            frame->drawSegment(corners[i], corners[(i + 1) % 4], 2.0f, {1, 1, 1, 0.9f});
        for (const Vec2& corner : corners) frame->drawDot(corner, 6.0f, {0.1f, 0.9f, 0.5f, 1});
        frame->setPosition(center);
        addChild(frame, 3);
    }

    // The twelve balls of the main sheet in a row along the top, turning.
    Node* balls = Node::create();
    addChild(balls, 4);
    const float step = visible.width / 13.0f;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "main_ball_" + std::to_string(i) + ".png";
        if (Sprite* ball = Sprite::createWithSpriteFrameName(name)) {
            ball->setAnchorPoint({0.5f, 0.5f});
            ball->setPosition(origin.x + step * static_cast<float>(i),
                              origin.y + visible.height - 36.0f);
            const float size =
                std::fmax(ball->getContentSize().width, ball->getContentSize().height);
            if (size > 0) ball->setScale(32.0f / size);
            balls->addChild(ball);
        }
    }
    balls->schedule(
        [balls](float dt) {
            for (Node* ball : balls->getChildren())
                ball->setRotation(ball->getRotation() + 90.0f * dt);
        },
        "spin");

    if (auto* trail = TrailLayer::create()) addChild(trail, 10);
    return true;
}

bool DemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    const Size frame = director->getFrameSize();
    const bool portrait = frame.width < frame.height;
    const Size design = portrait ? Size(320, 480) : Size(568, 320);
    director->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FixedHeight);
    director->setContentScaleFactor((portrait ? 960.0f : 640.0f) / design.height);
    FileUtils::getInstance()->setSearchPaths({"particle", "images", "data", "fonts", "sounds"});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage.plist");
    QV_LOGI("demo", "frame %.0f x %.0f, visible %.1f x %.1f points", frame.width, frame.height,
            director->getVisibleSize().width, director->getVisibleSize().height);

    // A dark intro that fades over to the demo, so the transition is part of every run.
    Scene* intro = Scene::create();
    if (!intro) return false;
    if (auto* dark = LayerColor::create(Color4B(10, 10, 20, 255))) intro->addChild(dark);
    intro->scheduleOnce(
        [](float) {
            if (DemoScene* scene = DemoScene::create()) {
                if (TransitionFade* fade = TransitionFade::create(0.4f, scene))
                    Director::getInstance()->replaceScene(fade);
            }
        },
        0.1f, "start");
    director->runWithScene(intro);
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    Director::getInstance()->startAnimation();
}

}  // namespace demo
