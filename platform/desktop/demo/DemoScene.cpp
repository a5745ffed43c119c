/*
 * Sets up the director and shows one scene that exercises the engine's drawing, actions, menu and
 * touch handling. The launch handler fixes the design size, search paths and sprite sheets, then
 * runs a dark intro whose timer builds a DemoScene and fades to it. DemoScene::init lays its parts
 * out from the visible rectangle: balls along the top, three cells in the middle, a panel below
 * and a touch layer over them. Sprites are looked up by frame name, so the sheets must be loaded
 * before the scene is made. The ball timer and the pause button share one spin speed.
 */
#include "platform/desktop/demo/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/TransitionFade.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/draw/ProgressActions.h"
#include "engine/draw/ProgressTimer.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"

namespace {
constexpr const char* kTag = "demo";
}  // namespace

namespace demo {
namespace {

using namespace engine;

/// A textured polygon drawn by its own command with client-side arrays, position +
/// texture coordinate and a uniform colour: the path the game's filled polygons take.
class PatternPolygon : public Node {
public:
    // Set-up is a separate step that can fail: a failed node is deleted here, a good one is
    // returned autoreleased, for the caller to add to a parent.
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
        // Six floats are three corners, the least that makes a triangle.
        if (_positions.size() < 6) return;
        _command.init(getGlobalZOrder(), nodeToWorld);
        renderer.addCustomCommand(&_command);
    }

protected:
    // Does nothing until the program state exists, so initWithOutline calls it once itself. At
    // opacity 51 a white node gives 0.2 for the three colours and for alpha.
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
        // OpenGL ES 2 limits repeat wrapping to power-of-two textures, so other sizes keep their
        // settings. The change is made on the texture itself and so holds for other nodes that
        // draw with it.
        if (texture->isPowerOfTwo()) {
            texture->setTexParameters(
                {TexParam::kLinear, TexParam::kLinear, TexParam::kRepeat, TexParam::kRepeat});
        }
        _state =
            ProgramState::create(ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor));
        if (!_state) return false;
        // A fan from the first point: the outline is convex.
        const float scale = Director::getInstance()->getContentScaleFactor();
        // Point 0 is shared by the triangles while i walks the far edges: n points give n - 2
        // triangles, so a hexagon gives 4 triangles, 12 vertices and 24 position floats.
        for (size_t i = 1; i + 1 < outline.size(); ++i) {
            for (const Vec2& p : {outline[0], outline[i], outline[i + 1]}) {
                _positions.insert(_positions.end(), {p.x, p.y});
                // The content scale turns points into pixels, so the pattern keeps its pixel size
                // whatever the polygon's: at scale 2 a 128-pixel texture repeats after 64 points.
                // The second coordinate is turned over because node y goes up while texture rows
                // go down.
                _texCoords.insert(_texCoords.end(),
                                  {p.x / texture->getPixelsWide() * scale,
                                   1.0f - p.y / texture->getPixelsHigh() * scale});
            }
        }
        // The state gets raw pointers into the two vectors, so they must be full before this and
        // must not grow afterwards.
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

/// Scales `node` to fit `box` (keeping its shape, at most `maxScale`) and centres it there.
void fitInto(Node* node, const Rect& box, float maxScale = 1.0f) {
    if (!node) return;
    const Size size = node->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The tighter side decides: a 200 x 100 node in a 100 x 100 box gets min(0.5, 1) = 0.5. With
    // the default limit a small node is not enlarged.
    node->setScale(
        std::fmin(maxScale, std::fmin(box.size.width / size.width, box.size.height / size.height)));
    node->setPosition(box.getMidX(), box.getMidY());
}

// Takes the margin off at both ends, so the size shrinks by twice that much; a box 10 wide with a
// margin of 6 gets width 0 instead of -2.
Rect inset(const Rect& box, float by) {
    return {box.origin.x + by, box.origin.y + by, std::fmax(0.0f, box.size.width - 2 * by),
            std::fmax(0.0f, box.size.height - 2 * by)};
}

/// The frame `name` of the cache copied into a texture of its own stored turned 90 degrees
/// clockwise, as a packer writes a rotated frame: drawn, it must look like the original.
SpriteFrame* rotatedCopyOf(const std::string& name) {
    SpriteFrame* original = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!original || original->isRotated()) return nullptr;
    // The sheet's texture holds premultiplied texels; a texture made from them again would
    // be premultiplied twice, so the straight pixels come from the file.
    Image sheet;
    if (!sheet.initWithFile(original->getTexture()->getPath(), /*premultiplyAlpha=*/false))
        return nullptr;
    const Rect r = original->getRectInPixels();
    const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
    const int x0 = static_cast<int>(r.origin.x), y0 = static_cast<int>(r.origin.y);
    // The loops index the pixel array directly, so the rectangle must first be known to lie wholly
    // inside the image.
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > sheet.getWidth() ||
        y0 + h > sheet.getHeight()) {
        return nullptr;
    }
    // Stored w x h becomes h x w: the picture's left column is the stored top row.
    const std::vector<uint8_t>& pixels = sheet.getPixels();
    std::vector<uint8_t> turned(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Pixel (x, y) goes to row x, column h - 1 - y of an image h pixels wide. With w = 3 and h =
    // 2, (2, 0) lands in row 2, column 1, at byte (2 * 2 + 1) * 4 = 20.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t from =
                (static_cast<size_t>(y0 + y) * static_cast<size_t>(sheet.getWidth()) +
                 static_cast<size_t>(x0 + x)) *
                4;
            const size_t to =
                (static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(h - 1 - y)) *
                4;
            std::copy_n(&pixels[from], 4, &turned[to]);
        }
    }
    // Width and height trade places for the turned pixels, while the frame below keeps the upright
    // w x h and a flag saying that it is stored turned.
    Texture2D* texture = Texture2D::createWithRgba(turned.data(), h, w);
    if (!texture) return nullptr;
    return SpriteFrame::createWithTexture(texture, Rect(0, 0, r.size.width, r.size.height), true,
                                          Vec2{}, r.size);
}

/// The left half of the frame `name`, trimmed as a packer trims: the same content box, the
/// drawn rectangle moved by the offset.
SpriteFrame* leftHalfOf(const std::string& name) {
    SpriteFrame* original = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!original || original->isRotated()) return nullptr;
    const Rect r = original->getRectInPixels();
    // Rounded down to whole pixels. The offset is the distance between the centres of the half and
    // of the full frame: for width 100 the half is 50 and the offset (50 - 100) / 2 = -25, to the
    // left.
    const float half = std::floor(r.size.width / 2);
    return SpriteFrame::createWithTexture(original->getTexture(),
                                          Rect(r.origin.x, r.origin.y, half, r.size.height), false,
                                          Vec2{(half - r.size.width) / 2, 0.0f}, r.size);
}

MenuItemSprite* spriteItem(const std::string& frame, MenuCallback callback = {}) {
    // Two sprites of the same frame are made, because the pressed one gets its own tint. The
    // result is null if either is missing, so callers test it.
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* pressed = Sprite::createWithSpriteFrameName(frame);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(Color3B(180, 180, 180));  // darker while held
    return MenuItemSprite::create(normal, pressed, std::move(callback));
}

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
        // Wider than the dots, so the fading trail shows around them.
        _streak = MotionStreak::create(0.6f, 2.0f, 24.0f, Color3B(255, 240, 120), nullptr);
        if (_streak) addChild(_streak, 1);
        setTouchEnabled(true);
        return true;
    }

    bool onTouchBegan(Touch* touch, Event*) override {
        // The bottom panel's menu lies behind this layer: leave its touches to it.
        const Director* director = Director::getInstance();
        if (convertTouchToNodeSpace(touch).y < director->getVisibleOrigin().y + kPanelHeight)
            return false;
        if (_streak) _streak->setPosition(convertTouchToNodeSpace(touch));
        mark(convertTouchToNodeSpace(touch));
        return true;
    }
    void onTouchMoved(Touch* touch, Event*) override { mark(convertTouchToNodeSpace(touch)); }

private:
    void mark(const Vec2& point) {
        if (_streak) _streak->setPosition(point);
        if (!_dots) return;
        // Counts dots since the last clear. The call that goes over the limit empties the node
        // first and then draws its own dot, so the newest point still shows.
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

Vec2 ballCentre(int index, const Vec2& visibleOrigin, const Size& visibleSize) {
    // Thirteen steps for twelve balls leave one step free at either end: at width 568 a step is
    // 43.7, ball 1 sits at 43.7 and ball 12 at 524.3. Index 0 would lie on the left edge, so init
    // counts from 1.
    const float step = visibleSize.width / 13.0f;
    // Nine tenths of a step keeps neighbours apart in a narrow window; init works out the same
    // side for drawing, so the two must change together.
    const float side = std::fmin(kBallSide, step * 0.9f);
    return {visibleOrigin.x + step * static_cast<float>(index),
            visibleOrigin.y + visibleSize.height - 4.0f - side / 2};
}

Rect labelBox(const Vec2& visibleOrigin, const Size& visibleSize) {
    // The menu takes the right part of the panel: two 36-point items and their gaps.
    const float menuWidth = 2 * 36.0f + 3 * 8.0f;
    // At width 568 the menu takes 96 points and the margins 28, which leaves 444 for the text; a
    // very narrow window gives 0 instead of a negative width.
    return {visibleOrigin.x + 14.0f, visibleOrigin.y + 6.0f,
            std::fmax(0.0f, visibleSize.width - menuWidth - 28.0f), kPanelHeight - 12.0f};
}

DemoScene* DemoScene::create() {
    auto* scene = new (std::nothrow) DemoScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// Z-orders run from 0 for the background to 10 for the touch layer and settle what covers what
// across the blocks below. A failing base scene is what makes this return false; a picture that is
// missing just leaves a gap.
bool DemoScene::init() {
    if (!Scene::init()) return false;
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();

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

    // The twelve balls of the main sheet in a row along the top, turning.
    Node* balls = Node::create();
    addChild(balls, 4);
    const float ballSide = std::fmin(kBallSide, visible.width / 13.0f * 0.9f);
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "main_ball_" + std::to_string(i) + ".png";
        if (Sprite* ball = Sprite::createWithSpriteFrameName(name)) {
            const Vec2 centre = ballCentre(i, origin, visible);
            fitInto(ball,
                    Rect(centre.x - ballSide / 2, centre.y - ballSide / 2, ballSide, ballSide));
            balls->addChild(ball);
        }
    }
    // Degrees per second; the panel's button reverses it.
    auto spin = std::make_shared<float>(90.0f);
    // The speed is shared with the button's callback, so it lives as long as the longer-lived of
    // the two. The remainder keeps angles within one turn: 359 degrees plus 90 / 60 = 1.5 gives
    // 0.5.
    balls->schedule(
        [balls, spin](float dt) {
            for (Node* ball : balls->getChildren())
                ball->setRotation(std::fmod(ball->getRotation() + *spin * dt, 360.0f));
        },
        "spin");

    // Between the balls and the panel: three cells side by side in a wide window, stacked
    // in a tall one, inside a frame of vector lines.
    const float top = origin.y + visible.height - 8.0f - ballSide;
    const float bottom = origin.y + kPanelHeight + 6.0f;
    // The upper bound leaves 4 points under the ball row, which itself starts 4 below the top
    // edge; the lower one leaves 6 above the panel.
    const Rect middle(origin.x + 14.0f, bottom, visible.width - 28.0f, top - bottom);
    const bool wide = middle.size.width >= middle.size.height;
    Rect cells[3];
    for (int i = 0; i < 3; ++i) {
        // Stacked cells count down from the top because y goes up: in an area 300 points high,
        // cell 0 starts at 200, cell 1 at 100 and cell 2 at 0.
        cells[i] = wide ? Rect(middle.origin.x + middle.size.width * static_cast<float>(i) / 3,
                               middle.origin.y, middle.size.width / 3, middle.size.height)
                        : Rect(middle.origin.x,
                               middle.origin.y + middle.size.height * static_cast<float>(2 - i) / 3,
                               middle.size.width, middle.size.height / 3);
        cells[i] = inset(cells[i], 6.0f);
    }
    if (auto* frame = DrawNode::create()) {
        const Vec2 corners[4] = {{middle.getMinX(), middle.getMinY()},
                                 {middle.getMaxX(), middle.getMinY()},
                                 {middle.getMaxX(), middle.getMaxY()},
                                 {middle.getMinX(), middle.getMaxY()}};
        for (int i = 0; i < 4; ++i)
            frame->drawSegment(corners[i], corners[(i + 1) % 4], 1.5f, {1, 1, 1, 0.9f});
        for (const Vec2& corner : corners) frame->drawDot(corner, 4.0f, {0.1f, 0.9f, 0.5f, 1});
        addChild(frame, 3);
    }

    // Cell 1: a plain frame, the same picture from a rotated frame (it must look the same)
    // and a ball from a frame trimmed to its left half (the half stays where it was).
    {
        const Rect& cell = cells[0];
        // The three pictures go side by side if the cell is more than twice as wide as high: 180 x
        // 80 is split into columns 60 wide, 180 x 100 into rows.
        const bool across = cell.size.width > cell.size.height * 2;
        Rect slots[3];
        for (int i = 0; i < 3; ++i) {
            slots[i] = across
                           ? Rect(cell.origin.x + cell.size.width * static_cast<float>(i) / 3,
                                  cell.origin.y, cell.size.width / 3, cell.size.height)
                           : Rect(cell.origin.x,
                                  cell.origin.y + cell.size.height * static_cast<float>(2 - i) / 3,
                                  cell.size.width, cell.size.height / 3);
            slots[i] = inset(slots[i], 3.0f);
        }
        if (Node* plain = Sprite::createWithSpriteFrameName("pop_btn_yes.png")) {
            fitInto(plain, slots[0]);
            addChild(plain, 5);
        }
        if (SpriteFrame* rotated = rotatedCopyOf("pop_btn_yes.png")) {
            if (Sprite* sprite = Sprite::createWithSpriteFrame(rotated)) {
                fitInto(sprite, slots[1]);
                addChild(sprite, 5);
            }
        }
        // The trimmed frame keeps the whole ball's content box, so fitInto scales and places it as
        // if whole and the right half of the box stays empty.
        if (SpriteFrame* trimmed = leftHalfOf("main_ball_7.png")) {
            if (Sprite* sprite = Sprite::createWithSpriteFrame(trimmed)) {
                fitInto(sprite, slots[2]);
                addChild(sprite, 5);
            }
        }
    }

    // Cell 2: the textured polygon, a hexagon drawn by its own command.
    if (Texture2D* pattern = TextureCache::getInstance()->addImage("pattern_bg.png")) {
        const Rect& cell = cells[1];
        // A hexagon of radius r is 2r wide and 2 * 0.866r high. A 200 x 100 cell allows min(100,
        // 57.7), and the 0.95 margin makes that 54.8, a hexagon 95 points high.
        const float r = std::fmin(cell.size.width / 2, cell.size.height / 2 / 0.866f) * 0.95f;
        std::vector<Vec2> hexagon;
        // The corners lie around the node's origin, so some texture coordinates fall below 0 and
        // rely on repeat wrapping. Going round in order keeps the outline convex, as the triangle
        // fan needs.
        for (int i = 0; i < 6; ++i) {
            const float angle = degreesToRadians(60.0f * static_cast<float>(i));
            hexagon.push_back({r * std::cos(angle), r * std::sin(angle)});
        }
        if (auto* polygon = PatternPolygon::create(pattern, hexagon)) {
            polygon->setPosition(cell.getMidX(), cell.getMidY());
            addChild(polygon, 2);
        }
    }

    // Cell 3: a bar filling from the left in its gauge, and a coin swept like a clock hand.
    {
        const Rect& cell = cells[2];
        const Rect upper(cell.origin.x, cell.getMidY(), cell.size.width, cell.size.height / 2);
        const Rect lower(cell.origin.x, cell.origin.y, cell.size.width, cell.size.height / 2);
        // Makes a new action on each call, since the bar and the coin run theirs with different
        // lengths. A round is the fill plus 0.4 seconds at full, 2.4 seconds for the bar, and the
        // next starts from 0 again. Null if a step could not be made.
        auto repeatFill = [](float seconds) -> Action* {
            auto* fill = ProgressFromTo::create(seconds, 0.0f, 100.0f);
            auto* hold = DelayTime::create(0.4f);
            auto* sequence = (fill && hold) ? Sequence::create(fill, hold) : nullptr;
            return sequence ? RepeatForever::create(sequence) : nullptr;
        };
        if (Sprite* gauge = Sprite::createWithSpriteFrameName("loading_gauge_1.png")) {
            fitInto(gauge, inset(upper, 4.0f));
            addChild(gauge, 5);
            Sprite* fillSprite = Sprite::createWithSpriteFrameName("loading_gauge.png");
            if (ProgressTimer* bar = fillSprite ? ProgressTimer::create(fillSprite) : nullptr) {
                bar->setType(ProgressTimer::Type::Bar);
                bar->setMidpoint({0.0f, 0.5f});
                bar->setBarChangeRate({1.0f, 0.0f});
                // Scale and place are copied from the gauge rather than fitted anew, so the fill
                // keeps its size relative to the gauge even if the two pictures differ in size.
                bar->setScale(gauge->getScale());
                bar->setPosition(gauge->getPosition());
                if (Action* action = repeatFill(2.0f)) bar->runAction(action);
                addChild(bar, 6);
            }
        }
        Sprite* coin = Sprite::createWithSpriteFrameName("main_coin.png");
        if (ProgressTimer* sweep = coin ? ProgressTimer::create(coin) : nullptr) {
            // The coin may grow to twice its size here, while the other fitted pictures stop at
            // their own size.
            fitInto(sweep, inset(lower, 4.0f), 2.0f);
            if (Action* action = repeatFill(1.5f)) sweep->runAction(action);
            addChild(sweep, 6);
        }
    }

    // The bottom panel: a label in the game's dark text, a button and a sound-style toggle.
    if (auto* panel = LayerColor::create(Color4B(kPanelRed, kPanelGreen, kPanelBlue, 255),
                                         visible.width, kPanelHeight)) {
        panel->setPosition(origin.x, origin.y);
        addChild(panel, 7);
    }
    const Rect textBox = labelBox(origin, visible);
    Label* label = Label::createWithTTF("Quindlevarsol engine", "DozerTwo.ttf", 18.0f);
    if (label) {
        label->setTextColor(Color4B(kTextRed, kTextGreen, kTextBlue, 255));
        label->setAnchorPoint({0.0f, 0.5f});
        // Text is shrunk but not enlarged: 600 points in a 444-point box give 0.74. The scale is
        // set once, for this text, and the button swaps the string without fitting it again, so a
        // replacement should be no wider.
        const float width = label->getContentSize().width;
        if (width > textBox.size.width && width > 0) label->setScale(textBox.size.width / width);
        label->setPosition(textBox.getMinX(), textBox.getMidY());
        addChild(label, 8);
    }
    // The first press turns 90 into -90 and the second turns it back. The label is held as a plain
    // pointer, so it must stay in the scene as long as the button can be pressed.
    MenuItemSprite* button = spriteItem("main_frame_pause.png", [spin, label](Ref*) {
        // Reverses the balls' turning and says so.
        *spin = -*spin;
        if (label) label->setString(*spin < 0 ? "Turning back" : "Quindlevarsol engine");
    });
    MenuItemSprite* soundOn = spriteItem("title_btn_sound_on.png");
    MenuItemSprite* soundOff = spriteItem("title_btn_sound_off.png");
    MenuItemToggle* toggle =
        (soundOn && soundOff) ? MenuItemToggle::createWithCallback({}, soundOn, soundOff) : nullptr;
    std::vector<MenuItem*> items;
    // The casts give the list a single element type. The longer side is brought to 36 points, so a
    // 72 x 48 item is scaled by 0.5 to 36 x 24.
    for (MenuItem* item : {static_cast<MenuItem*>(button), static_cast<MenuItem*>(toggle)}) {
        if (!item) continue;
        const Size size = item->getContentSize();
        if (size.width > 0 && size.height > 0)
            item->setScale(36.0f / std::fmax(size.width, size.height));
        items.push_back(item);
    }
    if (Menu* menu = Menu::createWithArray(items)) {
        menu->alignItemsHorizontallyWithPadding(8.0f);
        // Half the menu's 96 points plus 6 from the right edge: at width 568 that is x = 514. The
        // 96 is the same sum as in labelBox, so change both together.
        menu->setPosition(origin.x + visible.width - (2 * 36.0f + 3 * 8.0f) / 2 - 6.0f,
                          origin.y + kPanelHeight / 2);
        addChild(menu, 8);
    }

    if (auto* trail = TrailLayer::create()) addChild(trail, 10);
    return true;
}

bool DemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    const Size frame = director->getFrameSize();
    const bool portrait = frame.width < frame.height;
    // Both designs come out at two pixels to a point: 960 / 480 and 640 / 320 are 2. The
    // fixed-height policy holds the design height while the visible width follows the window,
    // which is why the scene is laid out from the visible size.
    const Size design = portrait ? Size(320, 480) : Size(568, 320);
    director->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FixedHeight);
    director->setContentScaleFactor((portrait ? 960.0f : 640.0f) / design.height);
    // The paths come first because the sheets are then loaded by bare file name.
    FileUtils::getInstance()->setSearchPaths({"particle", "images", "data", "fonts", "sounds"});
    for (const char* sheet : {"main_gameimage.plist", "title_gameimage.plist"})
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    QV_LOGI(kTag, "frame %.0f x %.0f, visible %.1f x %.1f points", frame.width, frame.height,
            director->getVisibleSize().width, director->getVisibleSize().height);

    // A dark intro that fades over to the demo, so the transition is part of every run.
    Scene* intro = Scene::create();
    if (!intro) return false;
    if (auto* dark = LayerColor::create(Color4B(10, 10, 20, 255))) intro->addChild(dark);
    // The demo is built when the timer fires, 0.1 seconds in. If the scene or the fade cannot be
    // made, the intro stays on screen.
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

// Mirrors applicationWillEnterForeground: what is paused and stopped here is resumed and started
// there, so a change to one needs its counterpart in the other.
void DemoApplication::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    Director::getInstance()->startAnimation();
}

}  // namespace demo
