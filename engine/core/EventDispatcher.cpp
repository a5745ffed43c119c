#include "engine/core/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

namespace engine {
namespace {

void releaseAll(std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners) listener->release();
    listeners.clear();
}

// Keeps the listener's node alive through its callback: a handler may remove its own node.
class NodeHold {
public:
    explicit NodeHold(Node* node) : _node(node) {
        if (_node) _node->retain();
    }
    ~NodeHold() {
        if (_node) _node->release();
    }
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

private:
    Node* _node;
};

}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// ---- registration -------------------------------------------------------------------------

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
    if (listener->_node) {
        _byNode[listener->_node].push_back(listener);
        _sceneGraphOrderValid = false;
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // Listeners are made and registered by code, never from data: each refusal is a mistake
    // of the caller's.
    if (!QV_ASSERT(listener && node,
                   "addEventListenerWithSceneGraphPriority: null listener or node refused") ||
        !QV_ASSERT(!listener->_registered,
                   "addEventListenerWithSceneGraphPriority: listener is already registered") ||
        !QV_ASSERT(listener->checkAvailable(),
                   "addEventListenerWithSceneGraphPriority: listener lacks its callbacks")) {
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    // Active at once on a running node, even a paused one; otherwise it waits for onEnter.
    listener->_paused = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener,
                                                        int fixedPriority) {
    if (!QV_ASSERT(listener, "addEventListenerWithFixedPriority: null listener refused") ||
        !QV_ASSERT(fixedPriority != 0,
                   "addEventListenerWithFixedPriority: priority 0 belongs to the scene graph") ||
        !QV_ASSERT(!listener->_registered,
                   "addEventListenerWithFixedPriority: listener is already registered") ||
        !QV_ASSERT(listener->checkAvailable(),
                   "addEventListenerWithFixedPriority: listener lacks its callbacks")) {
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    if (!listener) return nullptr;
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::forgetClaims(const EventListener* listener) {
    for (auto& [id, claimers] : _claims) {
        auto it = std::find(claimers.begin(), claimers.end(), listener);
        if (it != claimers.end()) {
            (*it)->release();
            claimers.erase(it);
        }
    }
}

void EventDispatcher::unregister(EventListener* listener) {
    listener->_registered = false;
    if (Node* node = listener->_node) {
        _sceneGraphOrderValid = false;
        auto found = _byNode.find(node);
        if (found != _byNode.end()) {
            std::erase(found->second, listener);
            if (found->second.empty()) _byNode.erase(found);
        }
    }
    forgetClaims(listener);
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end()) _listeners.erase(it);
    // The node pointer is dropped: the node may be going away.
    listener->_node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> matching;
    for (EventListener* listener : _listeners) {
        if (listener->getType() == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(listener)->getEventName() == eventName) {
            matching.push_back(listener);
        }
    }
    for (EventListener* listener : matching) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    auto found = _byNode.find(node);
    if (found == _byNode.end()) return;
    std::vector<EventListener*> listeners = found->second;
    for (EventListener* listener : listeners) unregister(listener);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* listener : listeners) unregister(listener);
    for (auto& [id, claimers] : _claims) releaseAll(claimers);
    _claims.clear();
    _claimedTouches.clear();
}

// Nodes pause and resume their listeners as they leave and enter the running scene: the
// draw order is found again then (a pause of its own makes that happen once more than
// needed, which is cheap).
void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    auto found = _byNode.find(node);
    if (found == _byNode.end()) return;
    for (EventListener* listener : found->second) listener->_paused = true;
    _sceneGraphOrderValid = false;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    auto found = _byNode.find(node);
    if (found == _byNode.end()) return;
    for (EventListener* listener : found->second) listener->_paused = false;
    _sceneGraphOrderValid = false;
}

// ---- ordering -----------------------------------------------------------------------------

bool EventDispatcher::isActive(const EventListener* listener) const {
    if (!listener->_registered || !listener->_enabled || listener->_paused) return false;
    return !listener->_node || listener->_node->isRunning();
}

void EventDispatcher::rebuildSceneGraphOrder() {
    // Draw order of the running scene: the node drawn last is the front-most. A single
    // listener needs no walk: it is in order whatever its place.
    std::unordered_map<const Node*, size_t> drawIndex;
    Director* director = Director::peekInstance();
    const bool single = _byNode.size() == 1 && _byNode.begin()->second.size() == 1;
    if (Scene* scene = director && !single ? director->getRunningScene() : nullptr) {
        size_t next = 0;
        scene->forEachInDrawOrder([&](Node* node) {
            if (_byNode.count(node)) drawIndex.emplace(node, next);
            ++next;
        });
    }
    struct Indexed {
        OrderedListener entry;
        size_t drawIndex;
    };
    std::vector<Indexed> indexed;
    for (EventListener* listener : _listeners) {
        if (!listener->_node) continue;
        auto found = drawIndex.find(listener->_node);
        const bool met = single || found != drawIndex.end();
        indexed.push_back({{listener, met}, found != drawIndex.end() ? found->second : 0});
    }
    // Ties (listeners of one node, or nodes outside the scene with the first node drawn)
    // go in the order the listeners were added. That is a total order, so picking from the
    // sorted list gives what sorting the picked ones would.
    std::sort(indexed.begin(), indexed.end(), [](const Indexed& a, const Indexed& b) {
        if (a.drawIndex != b.drawIndex) return a.drawIndex > b.drawIndex;
        return a.entry.listener->_order < b.entry.listener->_order;
    });
    _sceneGraphOrder.clear();
    for (const Indexed& item : indexed) _sceneGraphOrder.push_back(item.entry);
    _sceneGraphOrderValid = true;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type,
                                                              const std::string* customName) {
    auto wanted = [&](const EventListener* listener) {
        if (listener->getType() != type || !isActive(listener)) return false;
        return !customName ||
               static_cast<const EventListenerCustom*>(listener)->getEventName() == *customName;
    };
    std::vector<EventListener*> fixedNegative;
    std::vector<EventListener*> fixedPositive;
    for (EventListener* listener : _listeners) {
        if (listener->_node || !wanted(listener)) continue;
        (listener->_fixedPriority < 0 ? fixedNegative : fixedPositive).push_back(listener);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        return a->_order < b->_order;
    };
    std::sort(fixedNegative.begin(), fixedNegative.end(), byPriority);
    std::sort(fixedPositive.begin(), fixedPositive.end(), byPriority);

    std::vector<EventListener*> sceneGraph;
    auto pickSceneGraph = [&] {
        sceneGraph.clear();
        bool allMet = true;
        for (const OrderedListener& entry : _sceneGraphOrder) {
            if (!wanted(entry.listener)) continue;
            allMet = allMet && entry.inRunningScene;
            sceneGraph.push_back(entry.listener);
        }
        return allMet;
    };
    const bool kept = _sceneGraphOrderValid;
    if (!kept) rebuildSceneGraphOrder();
    // An active listener's node is running, so the walk meets it. One it did not meet means
    // the kept order predates a change nobody announced: find it again.
    if (!pickSceneGraph() && kept) {
        rebuildSceneGraphOrder();
        pickSceneGraph();
    }

    std::vector<EventListener*> ordered;
    ordered.reserve(fixedNegative.size() + sceneGraph.size() + fixedPositive.size());
    ordered.insert(ordered.end(), fixedNegative.begin(), fixedNegative.end());
    ordered.insert(ordered.end(), sceneGraph.begin(), sceneGraph.end());
    ordered.insert(ordered.end(), fixedPositive.begin(), fixedPositive.end());
    for (EventListener* listener : ordered) listener->retain();
    return ordered;
}

// ---- custom events ------------------------------------------------------------------------

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, Value userData) {
    EventCustom event(eventName, std::move(userData));
    dispatchEvent(event);
}

void EventDispatcher::dispatchEvent(EventCustom& event) {
    std::vector<EventListener*> listeners =
        orderedListeners(EventListener::Type::Custom, &event.getEventName());
    for (EventListener* listener : listeners) {
        if (event.isStopped()) break;
        // Removed or paused by an earlier listener of this dispatch.
        if (!isActive(listener)) continue;
        NodeHold hold(listener->_node);
        event._currentTarget = listener->_node;
        static_cast<EventListenerCustom*>(listener)->invoke(&event);
    }
    event._currentTarget = nullptr;
    releaseAll(listeners);
}

// ---- touches ------------------------------------------------------------------------------

void EventDispatcher::dispatchTouchBegan(Touch& touch) {
    if (!_enabled) return;
    const int id = touch.getId();
    // A began for an id that is still down means its end was lost: start it afresh.
    if (auto found = _claims.find(id); found != _claims.end()) {
        releaseAll(found->second);
        _claims.erase(found);
        _claimedTouches.erase(id);
    }
    EventTouch event(EventTouch::EventCode::Began, &touch);
    std::vector<EventListener*> listeners =
        orderedListeners(EventListener::Type::TouchOneByOne, nullptr);
    for (EventListener* listener : listeners) {
        if (event.isStopped() || !_enabled) break;
        if (!isActive(listener)) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
        NodeHold hold(listener->_node);
        event._currentTarget = listener->_node;
        const bool claimed = touchListener->onTouchBegan(&touch, &event);
        // The handler may have removed its own listener; a removed one holds no claim.
        if (claimed && listener->_registered && _enabled) {
            listener->retain();
            _claims[id].push_back(listener);
            _claimedTouches[id] = &touch;
            if (touchListener->isSwallowTouches()) break;
        }
    }
    releaseAll(listeners);
}

void EventDispatcher::dispatchTouchMoved(Touch& touch) {
    dispatchTouchPhase(touch, TouchPhase::Moved);
}
void EventDispatcher::dispatchTouchEnded(Touch& touch) {
    dispatchTouchPhase(touch, TouchPhase::Ended);
}
void EventDispatcher::dispatchTouchCancelled(Touch& touch) {
    dispatchTouchPhase(touch, TouchPhase::Cancelled);
}

void EventDispatcher::dispatchTouchPhase(Touch& touch, TouchPhase phase) {
    if (!_enabled) return;
    const int id = touch.getId();
    auto found = _claims.find(id);
    if (found == _claims.end()) return;
    // Claimers are taken over for the walk (ended and cancelled end the claim); the copy
    // holds the references, so a listener removed meanwhile stays valid.
    std::vector<EventListener*> claimers;
    if (phase == TouchPhase::Moved) {
        claimers = found->second;
        for (EventListener* listener : claimers) listener->retain();
    } else {
        claimers.swap(found->second);
        _claims.erase(found);
        _claimedTouches.erase(id);
    }
    const EventTouch::EventCode code = phase == TouchPhase::Moved ? EventTouch::EventCode::Moved
                                       : phase == TouchPhase::Ended
                                           ? EventTouch::EventCode::Ended
                                           : EventTouch::EventCode::Cancelled;
    EventTouch event(code, &touch);
    for (EventListener* listener : claimers) {
        if (event.isStopped()) break;
        if (!isActive(listener)) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
        // A copy: the handler may replace its own callback.
        const EventListenerTouchOneByOne::TouchCallback callback =
            phase == TouchPhase::Moved   ? touchListener->onTouchMoved
            : phase == TouchPhase::Ended ? touchListener->onTouchEnded
                                         : touchListener->onTouchCancelled;
        if (!callback) continue;
        NodeHold hold(listener->_node);
        event._currentTarget = listener->_node;
        callback(&touch, &event);
    }
    releaseAll(claimers);
}

void EventDispatcher::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    if (enabled) {
        _enabled = true;
        return;
    }
    // Cancel what is claimed first (while still enabled), so no handler waits for an end.
    std::vector<int> ids;
    for (const auto& [id, claimers] : _claims) ids.push_back(id);
    for (int id : ids) {
        auto touch = _claimedTouches.find(id);
        if (touch != _claimedTouches.end()) {
            dispatchTouchCancelled(*touch->second);
        } else if (auto found = _claims.find(id); found != _claims.end()) {
            releaseAll(found->second);
            _claims.erase(found);
        }
    }
    _enabled = false;
}

}  // namespace engine
