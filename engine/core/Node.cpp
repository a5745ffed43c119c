/*
 * Runs the scene tree: parents retain their children, keep them sorted, and pass lifecycle calls,
 * colour, opacity and drawing down to them. Geometry setters only raise dirty flags; the matrices
 * are rebuilt when a getter or the next visit needs them, whereas colour and opacity are pushed
 * through the subtree at once. Actions, timers and listeners live in the director's managers,
 * keyed by node, and the running flag decides whether new actions and timers start active or
 * paused. Lifecycle callbacks may change the tree, so the walks that call them work on copies.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"

namespace engine {
namespace {

constexpr const char* kTag = "node";

// Pre-increment makes the first stamp 1, leaving 0 for a node that was never inserted.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}
ActionManager& actionManager() {
    return *Director::getInstance()->getActionManager();
}
EventDispatcher& dispatcher() {
    return *Director::getInstance()->getEventDispatcher();
}

// Stamps are unique, so two different inserted siblings never tie and the sort order is total.
bool childComesBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
        return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Children are entered and exited from a retained copy: a lifecycle callback may add or
// remove siblings (or the child itself) while we walk.
template <class Fn>
void forEachChildSafely(const std::vector<Node*>& children, Fn&& fn) {
    if (children.empty()) return;
    std::vector<Node*> copy(children);
    // Every child is retained before the first callback and released after the last, so a callback
    // that removes a later sibling cannot leave a dead pointer in the copy.
    for (Node* child : copy) child->retain();
    for (Node* child : copy) fn(child);
    for (Node* child : copy) child->release();
}

}  // namespace

Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    return createdOrNull(node, node && node->init());
}

Node::Node() = default;

Node::~Node() {
    // A child that someone else retains outlives this node, so its parent pointer is cleared
    // before the release. No exit or cleanup callbacks run here.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    // A node dropped without cleanup must still never be called back.
    if (Director* director = Director::peekInstance()) {
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// ---- hierarchy ----------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child)
        addChild(child, child->_localZOrder, child->_tag);
    else
        addChild(child, 0, kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->_tag : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Callers check what they create before adding it, so each of these is a mistake in
    // the calling code; the tree stays as it was.
    if (!QV_ASSERT(child != nullptr, "addChild: null child ignored")) return;
    if (!QV_ASSERT(child != this, "addChild: a node cannot be its own child")) return;
    if (!QV_ASSERT(child->_parent == nullptr, "addChild: the child already has a parent")) return;
    // Adding the root under its own grandchild would close a loop, and the walks up the parent
    // chain and down the children would never end.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent) {
        if (!QV_ASSERT(ancestor != child, "addChild: the child is an ancestor of this node"))
            return;
    }
    // This is the parent's reference; `detachChild`, `removeAllChildrenWithCleanup` or the
    // destructor gives it back.
    child->retain();
    child->_tag = tag;
    child->_parent = this;
    insertChild(child, localZOrder);
    // The child's drawn matrix may come from an earlier parent, so it is stale even if the child
    // itself has not moved.
    child->_worldDirty = true;
    child->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::white());
    // Entering comes last, so that `onEnter` finds the parent, order and displayed colour in
    // place. While this node's own transition is still going, the child is told of its end later,
    // through the parent's walk.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    child->_localZOrder = localZOrder;
    // Stamp before searching, since the comparison reads the stamp. With siblings at z 0, 0, 1, a
    // new child at z 0 has the highest stamp and lands at index 2. The child must not be in the
    // list already.
    child->_orderOfArrival = nextOrderOfArrival();
    // The newest arrival goes after every sibling with the same z-order.
    auto at = std::upper_bound(_children.begin(), _children.end(), child, childComesBefore);
    _children.insert(at, child);
}

Node* Node::getChildByTag(int tag) const {
    // Untagged nodes carry this value, so a search for it would return the first of them.
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // The exit callbacks and cleanup run while the child is still attached, so they can still
    // reach the parent.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // Lifecycle callbacks may have reordered the list; find the child again.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        // A callback that removed the child has already given back the parent's reference; going
        // on would release it twice.
        if (it == _children.end()) return;
        index = static_cast<size_t>(it - _children.begin());
    }
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    // Cleared before the release, which may destroy the child.
    child->_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This may drop the last reference to the node, so nothing may touch its members afterwards.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Exit from the front of a copy; callbacks may remove children themselves.
    std::vector<Node*> children;
    // With the list emptied first, a callback that removes one of these children finds no match
    // and does nothing, and a child added meanwhile goes into the new list and stays. The releases
    // wait for a second loop, so siblings remain valid during all the callbacks.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
    }
    for (Node* child : children) child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Erasing does not release and inserting does not retain, so the parent's one reference
    // carries over. Even an unchanged z-order gets a new stamp, which moves the child behind its
    // equals.
    _children.erase(it);
    insertChild(child, localZOrder);
    // Touch listeners go front-most first; in a running scene that order may have moved.
    if (_running) dispatcher().noteDrawOrderChanged();
}

void Node::setLocalZOrder(int localZOrder) {
    // A child must go through its parent, or the sorted list would no longer match its z-order.
    // Without a parent the value is just kept, and `addChild(child)` uses it later.
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    else
        _localZOrder = localZOrder;
}

// ---- geometry -----------------------------------------------------------------------------

void Node::refuseNonFinitePosition(const Vec2& position) {
    QV_LOGW(kTag, "setPosition(%g, %g) ignored: not a finite point", position.x, position.y);
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        QV_LOGW(kTag, "setAnchorPoint(%g, %g) ignored: not finite", anchor.x, anchor.y);
        return;
    }
    _anchorPoint = anchor;
    // Size and anchor setters both refresh this product, so it never lags behind either: a 200x100
    // node with anchor (0.5, 0.5) has its pivot at (100, 50).
    _anchorPointInPoints = {_contentSize.width * anchor.x, _contentSize.height * anchor.y};
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
        QV_LOGW(kTag, "setContentSize(%g, %g) ignored: not finite", size.width, size.height);
        return;
    }
    _contentSize = size;
    _anchorPointInPoints = {size.width * _anchorPoint.x, size.height * _anchorPoint.y};
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    // NaN equals nothing, not even itself, so it gets past this shortcut and is stopped by the
    // finite check below. A refused call changes neither axis.
    if (scaleX == _scaleX && scaleY == _scaleY) return;
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) {
        QV_LOGW(kTag, "setScale(%g, %g) ignored: not finite", scaleX, scaleY);
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::refuseNonFiniteRotation(float degrees) {
    QV_LOGW(kTag, "setRotation(%g) ignored: not finite", degrees);
}

// Switching this leaves the stored position alone, so the node visibly shifts by its pivot, for
// example by (100, 50) when turned on.
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setAdditionalTransform(const AffineTransform& transform) {
    _additionalTransform = transform;
    _hasAdditionalTransform = true;
    markTransformDirty();
}

void Node::clearAdditionalTransform() {
    if (!_hasAdditionalTransform) return;
    _additionalTransform = AffineTransform::identity();
    _hasAdditionalTransform = false;
    markTransformDirty();
}

// Const because it only fills mutable caches. It clears just its own flags: the inverse and the
// drawn matrix have separate ones, since they are refreshed at other times.
const AffineTransform& Node::rebuildNodeToParentTransform() const {
    // Kept apart from the matrix flag so that moving or scaling costs no trigonometry. A rotation
    // of 90 gives cosine 0 and sine -1, which sends (1, 0) to (0, -1), a clockwise quarter turn.
    if (_trigDirty) {
        // Rotation is clockwise in degrees; the matrix turns counter-clockwise.
        const float radians = -degreesToRadians(_rotation);
#if defined(__GLIBC__) || defined(__ANDROID__)
        // One call for both: the compiler calls sinf and cosf apart otherwise.
        ::sincosf(radians, &_rotationSin, &_rotationCos);
#else
        _rotationCos = std::cos(radians);
        _rotationSin = std::sin(radians);
#endif
        _trigDirty = false;
    }
    const Vec2 pivot = _anchorPointInPoints;
    Vec2 origin = _position;
    // Here the position names the corner, and adding the pivot turns it into the place where the
    // pivot must land.
    if (_ignoreAnchorPointForPosition) origin += pivot;

    // translate(-pivot), scale, rotate, translate(origin), multiplied out by hand.
    AffineTransform t;
    t.a = _rotationCos * _scaleX;
    t.b = _rotationSin * _scaleX;
    t.c = -_rotationSin * _scaleY;
    t.d = _rotationCos * _scaleY;
    // Chosen so that the pivot maps exactly onto the origin. With pivot (100, 50), position (300,
    // 200), scale 2 and no rotation, the translation is (100, 100), and the pivot goes to
    // (2*100+100, 2*50+100) = (300, 200).
    t.tx = origin.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = origin.y - (t.b * pivot.x + t.d * pivot.y);
    _nodeToParent = _hasAdditionalTransform ? _additionalTransform.then(t) : t;
    _nodeToParentDirty = false;
    return _nodeToParent;
}

const AffineTransform& Node::getParentToNodeTransform() const {
    if (_parentToNodeDirty || _nodeToParentDirty) {
        // Fetching the forward matrix first rebuilds it if needed, so the inverse is never taken
        // from stale values.
        _parentToNode = getNodeToParentTransform().inverted();
        _parentToNodeDirty = false;
    }
    return _parentToNode;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Composes from this node upward using each ancestor's current matrix, not the one from the
    // last visit, so the result holds between frames and for hidden nodes too.
    for (const Node* p = _parent; p; p = p->_parent) t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect{0, 0, _contentSize.width, _contentSize.height});
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // With the pivot at (100, 50), a point at (120, 50) in node space comes out as (20, 0).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch yields a default point, which callers cannot tell from a real touch there.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2{};
}

// ---- colour and opacity -------------------------------------------------------------------

uint8_t Node::parentDisplayedOpacity() const {
    // 255 is the neutral factor: multiplying by it and dividing by 255 returns the child's own
    // value.
    return (_parent && _parent->_cascadeOpacityEnabled) ? _parent->_displayedOpacity : 255;
}

Color3B Node::parentDisplayedColor() const {
    return (_parent && _parent->_cascadeColorEnabled) ? _parent->_displayedColor : Color3B::white();
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    updateDisplayedColor(parentDisplayedColor());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow, and the division rounds down: 128
    // under a parent at 128 gives 128*128/255 = 64. Starting from the real value each time keeps
    // rounding losses from piling up over repeated changes.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    // Without cascading the children still get a call, with the neutral value, which is how
    // turning the option off restores their own opacity.
    const uint8_t passOn = _cascadeOpacityEnabled ? _displayedOpacity : 255;
    for (Node* child : _children) child->updateDisplayedOpacity(passOn);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = {static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                       static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                       static_cast<uint8_t>(_realColor.b * parentColor.b / 255)};
    updateColor();
    const Color3B passOn = _cascadeColorEnabled ? _displayedColor : Color3B::white();
    for (Node* child : _children) child->updateDisplayedColor(passOn);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = enabled;
    // The node's own result stays the same; the call is there to push the new factor to the
    // children.
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) return;
    _cascadeColorEnabled = enabled;
    updateDisplayedColor(parentDisplayedColor());
}

// ---- lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
    _transitionFinished = false;
    // Set before resuming and before the children enter, so whatever an `onEnter` callback
    // schedules or adds on this node starts active.
    _running = true;
    resume();
    // A child removed by a sibling's onEnter is no longer ours and must stay out.
    forEachChildSafely(_children, [this](Node* child) {
        // The running test covers a child that a sibling removed and added back during the walk:
        // `addChild` has already entered it.
        if (child->_parent == this && !child->_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    forEachChildSafely(_children, [this](Node* child) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(_children, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    forEachChildSafely(_children, [](Node* child) {
        // Skips a child that a sibling's callback has already removed and exited.
        if (child->_running) child->onExit();
    });
    // Pausing after the children have exited also catches anything their callbacks started on this
    // node, which still counted as running until now.
    pause();
    _running = false;
    _transitionFinished = false;
}

// Detaches nothing and leaves the running flag alone; children stay in the tree without their
// actions, timers and listeners.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    dispatcher().removeEventListenersForTarget(this);
    forEachChildSafely(_children, [](Node* child) { child->cleanup(); });
}

// No paused flag is kept on the node; the state lives in the three managers, so later additions
// look only at whether the node is running.
void Node::pause() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    dispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    dispatcher().resumeEventListenersForTarget(this);
}

// ---- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        QV_LOGW(kTag, "runAction: null action ignored (tag %d)", _tag);
        return nullptr;
    }
    // The last argument is the paused state: an action given to a node outside the running scene
    // is held until `onEnter` resumes it.
    actionManager().addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action belonging to another node is left alone.
    if (action && action->getOriginalTarget() == this) actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- scheduling ---------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler().scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float intervalSeconds,
                    const std::string& key) {
    schedule(std::move(callback), intervalSeconds, kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float intervalSeconds, unsigned repeat,
                    float delaySeconds, const std::string& key) {
    scheduler().schedule(std::move(callback), this, intervalSeconds, repeat, delaySeconds,
                         !_running, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delaySeconds,
                        const std::string& key) {
    // Repeat 0 means no calls after the first, so the zero interval never comes into play.
    schedule(std::move(callback), 0.0f, 0, delaySeconds, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}

bool Node::isUpdateScheduled() const {
    return scheduler().isUpdateScheduled(this);
}

// ---- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentDirty) {
    if (!_visible) {
        // Remember that the world moved under us while hidden.
        if (parentDirty) _worldDirty = true;
        return;
    }
    // A move higher up or a change here forces a rebuild; otherwise the matrix from the last visit
    // is reused.
    const bool dirty = parentDirty || _worldDirty;
    if (dirty) {
        // Own transform first, then the parent's. The flag is cleared here, so the children learn
        // of the change through the `dirty` argument instead.
        _modelView = getNodeToParentTransform().then(parentToWorld);
        _worldDirty = false;
    }
    // Most nodes are leaves (sprites); they skip the child walk and its bookkeeping.
    if (_children.empty()) {
        draw(renderer, _modelView);
        return;
    }
    visitChildrenAroundDraw(renderer, dirty);
}

void Node::visitChildrenAroundDraw(Renderer& renderer, bool dirty) {
    // Indices, not iterators: a draw may (unwisely) add children, and the loop must survive.
    size_t i = 0;
    // The list is sorted, so negative z-orders form its front part, and the second loop continues
    // from the same index. Children at z -1, 0 and 2 draw as -1, this node, 0, 2.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, _modelView, dirty);
    }
    draw(renderer, _modelView);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, _modelView, dirty);
}

void Node::draw(Renderer&, const AffineTransform&) {}

// Follows the same split as the visit and must stay in step with it for the order to match what is
// drawn. It reads no matrices and skips no hidden nodes.
void Node::forEachInDrawOrder(const std::function<void(Node*)>& visitor) {
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->forEachInDrawOrder(visitor);
    }
    visitor(this);
    for (; i < _children.size(); ++i) _children[i]->forEachInDrawOrder(visitor);
}

}  // namespace engine
