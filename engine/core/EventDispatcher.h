#pragma once
// Delivers touches and custom events to listeners.
//
// Order for every event: fixed negative priorities (lowest first), then scene-graph
// listeners (front-most node first, i.e. the reverse of draw order; listeners of the same
// node in the order they were added), then fixed positive priorities (lowest first); equal
// fixed priorities in the order they were added. Skipped: disabled listeners, paused ones,
// and scene-graph listeners whose node is not running (not in the running scene).
//
// Touches, one at a time: began goes down the order until a listener claims it (returns
// true); a swallowing claimer ends the walk. Moved, ended and cancelled go, in the same
// order, only to the listeners that claimed that touch.
//
// The touch handed to `dispatchTouchBegan` must live until its end or cancel (the
// director's own touch does); `setEnabled(false)` cancels through it.
//
// Listeners added during a dispatch are not called by it; listeners removed during a
// dispatch are not called again, and their memory stays valid until it ends.
//
// `setEnabled(false)` (the fade transition does this while it runs) drops touch events and
// cancels the touches claimed so far; custom events are still delivered, since they carry
// results (a finished video) the game must not lose.
//
// The draw order of the scene-graph listeners is kept between events: finding it walks the
// whole running scene, and a touch must not cost a walk of a large play field. It is found
// again only after something that can change it: a scene-graph listener added or removed,
// a node with listeners entering, leaving or pausing (which is how nodes join and leave the
// running scene, scenes change and transitions swap), or a child of a running node
// reordered. Adding or removing nodes without listeners leaves the order of the others
// as it was, so it does not count.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"
#include "engine/core/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Registers `listener` for `node`'s scene-graph priority. It starts active when the node
    /// is running (even if the node is paused) and waits for `onEnter` otherwise. Null, an
    /// incomplete or an already registered listener is refused with a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers `listener` with a fixed, non-zero priority (0 belongs to the scene graph).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Creates and registers a custom listener at fixed priority 1; returns it (null on error).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);

    void dispatchCustomEvent(const std::string& eventName, Value userData = {});
    void dispatchEvent(EventCustom& event);
    /// Touch entry points used by the director.
    void dispatchTouchBegan(Touch& touch);
    void dispatchTouchMoved(Touch& touch);
    void dispatchTouchEnded(Touch& touch);
    void dispatchTouchCancelled(Touch& touch);

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    /// Told by a running node whose children were reordered: the draw order may differ.
    void noteDrawOrderChanged() { _sceneGraphOrderValid = false; }

    /// Registered listeners, for tests.
    size_t getListenerCount() const { return _listeners.size(); }

private:
    enum class TouchPhase { Moved, Ended, Cancelled };

    void addListener(EventListener* listener);
    /// The listeners an event would reach now, in dispatch order, retained by the caller.
    std::vector<EventListener*> orderedListeners(EventListener::Type type,
                                                 const std::string* customName);
    bool isActive(const EventListener* listener) const;
    /// Sorts every scene-graph listener, front-most node first, from a walk of the running
    /// scene (a node outside it counts as drawn first, i.e. it comes last).
    void rebuildSceneGraphOrder();
    void dispatchTouchPhase(Touch& touch, TouchPhase phase);
    void forgetClaims(const EventListener* listener);
    void unregister(EventListener* listener);

    std::vector<EventListener*> _listeners;  // retained, in order of addition
    std::unordered_map<const Node*, std::vector<EventListener*>> _byNode;
    std::unordered_map<int, std::vector<EventListener*>>
        _claims;                                      // touch id -> claimers (retained)
    std::unordered_map<int, Touch*> _claimedTouches;  // touch id -> the touch (owned by the sender)
    unsigned long long _nextOrder = 0;
    bool _enabled = true;

    struct OrderedListener {
        EventListener* listener;  // registered (an unregister makes the order stale)
        bool inRunningScene;      // its node was met by the walk
    };
    std::vector<OrderedListener> _sceneGraphOrder;
    bool _sceneGraphOrderValid = false;
};

}  // namespace engine
