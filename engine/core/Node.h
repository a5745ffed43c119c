#pragma once
// The scene-graph node: a transform, colour and opacity, ordered children, and the hooks
// into the director's scheduler, action manager and event dispatcher.
//
// Transform. Node-to-parent maps a point of the node's own space (origin at the bottom-left
// of its content rectangle) into its parent's space. It is built as: the additional
// transform first (the camera writes it), then translate by -anchorInPoints, scale,
// rotate (degrees, clockwise positive), and translate to the position. For nodes that
// ignore the anchor for position (scenes, layers) the position names the origin instead
// of the anchor; the anchor stays the pivot of rotation and scale.
// Node-to-parent and its inverse are cached and rebuilt only after a setter changed them
// (the rotation's sine and cosine only after the rotation changed); node-to-world is the
// product along the parent chain (and `visit` caches the drawn one, rebuilding it only
// below a node whose transform changed).
//
// Children are kept sorted by (local z-order, order of arrival). Order of arrival is a
// global counter stamped by `addChild`, `reorderChild` and `setLocalZOrder`, so a reordered
// child goes after the siblings that already share its z-order.
//
// Lifecycle. `onEnter` marks the node running and resumes its actions, schedules and
// listeners, then enters the children; `onExit` exits the children first, then pauses the
// node and marks it not running. `cleanup` stops the actions, schedules and listeners of the
// whole subtree. A parent that is running enters a child when it is added and exits it when
// it is removed. Overrides must call the base version.
//
// Pause. `pause()` pauses what the node has at that moment (its own actions, schedules and
// listeners, not its children's). Anything added later to a running node starts active,
// even when the node was paused before (the play field registers a listener while paused
// and must hear it); anything added to a node that is not running waits for `onEnter`.
// `onEnter` resumes everything, so a pause does not survive removal and re-adding.
//
// Run-time type tests use plain `dynamic_cast` (for example "is the running scene the play
// scene?"); the engine keeps no type registry of its own.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    /// Repeat count meaning "until unscheduled".
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    /// A plain node: anchor (0, 0), no content size, scale 1, opaque white.
    static Node* create();
    /// Public so that a factory can delete an object whose init failed; everything else ends
    /// its life through `release`.
    ~Node() override;

    // ---- hierarchy --------------------------------------------------------------------
    /// Adds `child` at z 0 with its own tag. A null child, a child that already has a
    /// parent or the node itself is refused with a log line.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    /// First child (in child order) with `tag`; null when none (or for kInvalidTag).
    Node* getChildByTag(int tag) const;
    /// The children in (z-order, arrival) order. Valid until the children change.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    /// Exits (if running) and detaches `child`; with `cleanup` its subtree's actions,
    /// schedules and listeners are dropped too. Not a child: no-op.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    /// Moves `child` to z-order `localZOrder`, after siblings already at that z-order.
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }
    /// Stored for renderers that want a key of their own; draw order is the child order.
    void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }
    float getGlobalZOrder() const { return _globalZOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    /// Stamp of the last insertion into a parent's child list (for ordering).
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // ---- geometry ---------------------------------------------------------------------
    /// Position of the anchor point in the parent (design points). Inline, as is
    /// `setRotation`: a scene of moving sprites sets both on each of them every frame.
    void setPosition(const Vec2& position) {
        if (position == _position) return;
        if (!position.isFinite()) return refuseNonFinitePosition(position);
        _position = position;
        markTransformDirty();
    }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2{x, _position.y}); }
    void setPositionY(float y) { setPosition(Vec2{_position.x, y}); }
    /// Anchor as a fraction (0..1) of the content size.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    /// The anchor in points of the node's own space.
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    /// Uniform scale; `getScale` reports the x scale.
    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY);
    float getScale() const { return _scaleX; }
    void setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
    void setScaleY(float scaleY) { setScale(_scaleX, scaleY); }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    /// Degrees, clockwise positive.
    void setRotation(float degrees) {
        if (degrees == _rotation) return;
        if (!std::isfinite(degrees)) return refuseNonFiniteRotation(degrees);
        _rotation = degrees;
        _trigDirty = true;
        markTransformDirty();
    }
    float getRotation() const { return _rotation; }
    /// When set, the position names the origin of the content rectangle, not the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    /// Applied to the node's own space before its own transform (the camera uses it).
    void setAdditionalTransform(const AffineTransform& transform);
    void clearAdditionalTransform();
    bool hasAdditionalTransform() const { return _hasAdditionalTransform; }

    /// Inline while cached: the visit and every box test ask for it, mostly unchanged.
    const AffineTransform& getNodeToParentTransform() const {
        return _nodeToParentDirty ? rebuildNodeToParentTransform() : _nodeToParent;
    }
    const AffineTransform& getParentToNodeTransform() const;
    /// Product of node-to-parent transforms up to the root (the scene).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    /// Axis-aligned box, in the parent's space, of the content rectangle after node-to-parent.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// Like `convertToNodeSpace` but relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    /// Like `convertToWorldSpace` for a point given relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- appearance -------------------------------------------------------------------
    /// Hidden nodes and their subtrees are not visited (and not drawn). Touch dispatch does
    /// not look at visibility; handlers that care check it themselves.
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    /// Own colour times the parent's displayed colour when the parent cascades colour.
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    /// Own opacity times the parent's displayed opacity when the parent cascades opacity.
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    /// When on, this node's displayed opacity multiplies into its children's. Off by default.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // ---- lifecycle --------------------------------------------------------------------
    virtual bool init() { return true; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops actions, schedules and listeners of this node and its subtree.
    virtual void cleanup();
    /// True between `onEnter` and `onExit`, i.e. while in the running scene.
    bool isRunning() const { return _running; }
    /// Pauses this node's own actions, schedules and listeners (not its children's).
    virtual void pause();
    /// Resumes this node's own actions, schedules and listeners.
    virtual void resume();

    // ---- actions ----------------------------------------------------------------------
    /// Starts `action` on this node at once; its first step is the next action pass (see
    /// Action.h). Returns the action (null, logged, for a null action).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    /// A running action with `tag`, or null.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- scheduling -------------------------------------------------------------------
    /// Calls `update(dt)` every frame at priority 0.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    /// Lower priorities are updated first; equal priorities in order of scheduling.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// The per-frame step; does nothing in Node.
    virtual void update(float dt);
    /// Calls `callback(elapsedSeconds)` every `intervalSeconds` (0: every frame) under `key`.
    /// Re-scheduling an existing key replaces it.
    void schedule(std::function<void(float)> callback, float intervalSeconds,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, const std::string& key) {
        schedule(std::move(callback), 0.0f, key);
    }
    /// First call after `delaySeconds`, then every `intervalSeconds`; `repeat` calls after the
    /// first (kRepeatForever for no end).
    void schedule(std::function<void(float)> callback, float intervalSeconds, unsigned repeat,
                  float delaySeconds, const std::string& key);
    /// One call after `delaySeconds`.
    void scheduleOnce(std::function<void(float)> callback, float delaySeconds,
                      const std::string& key);
    void unschedule(const std::string& key);
    /// Removes every timer of this node and its per-frame update.
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    /// True when `update` is scheduled.
    bool isUpdateScheduled() const;

    // ---- drawing ----------------------------------------------------------------------
    /// Draws the subtree: children with negative z, this node, then the rest. Hidden nodes
    /// are skipped. `parentDirty` says the parent's world transform changed since last visit.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentDirty);
    /// Draws this node alone; empty in Node.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);
    /// Node-to-world as computed by the last visit.
    const AffineTransform& getLastVisitTransform() const { return _modelView; }
    /// Calls `visitor` for this node and its subtree in draw order (hidden nodes included).
    virtual void forEachInDrawOrder(const std::function<void(Node*)>& visitor);

protected:
    Node();

    /// Called after the displayed colour or opacity changed (e.g. to refresh vertex colours).
    virtual void updateColor() {}
    /// Recomputes the displayed opacity/colour from the parent's and passes it on when cascading.
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    /// Marks node-to-parent (and everything derived from it) stale.
    void markTransformDirty() {
        _nodeToParentDirty = true;
        _parentToNodeDirty = true;
        _worldDirty = true;
    }

private:
    const AffineTransform& rebuildNodeToParentTransform() const;
    // The log lines of the inline setters, kept out of line.
    void refuseNonFinitePosition(const Vec2& position);
    void refuseNonFiniteRotation(float degrees);
    void insertChild(Node* child, int localZOrder);
    /// The visit of a node with children: negative z first, then the node, then the rest.
    void visitChildrenAroundDraw(Renderer& renderer, bool dirty);
    void detachChild(Node* child, size_t index, bool cleanup);
    uint8_t parentDisplayedOpacity() const;
    Color3B parentDisplayedColor() const;

    // What every frame touches (setters, transform rebuild, visit) comes first, so that a
    // large scene of moving sprites reads as few cache lines per node as possible.
    // The dirty flags sit side by side so that a setter marks them with one store.
    bool _visible = true;
    mutable bool _nodeToParentDirty = true;
    mutable bool _parentToNodeDirty = true;
    bool _worldDirty = true;          // the transform drawn by the last visit is stale
    mutable bool _trigDirty = false;  // _rotationCos/_rotationSin are stale
    bool _ignoreAnchorPointForPosition = false;
    bool _hasAdditionalTransform = false;
    Vec2 _position;
    float _rotation = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    // Cosine and sine of the (counter-clockwise) rotation angle.
    mutable float _rotationCos = 1.0f;
    mutable float _rotationSin = 0.0f;
    Vec2 _anchorPointInPoints;
    mutable AffineTransform _nodeToParent;
    AffineTransform _modelView;
    std::vector<Node*> _children;  // retained

    Node* _parent = nullptr;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    uint64_t _orderOfArrival = 0;
    int _tag = kInvalidTag;

    Vec2 _anchorPoint;
    Size _contentSize;
    AffineTransform _additionalTransform;
    mutable AffineTransform _parentToNode;

    Color3B _realColor = Color3B::white();
    Color3B _displayedColor = Color3B::white();
    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    bool _running = false;
    bool _transitionFinished = false;
};

}  // namespace engine
