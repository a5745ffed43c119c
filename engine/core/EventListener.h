#pragma once
// Base of the listeners the event dispatcher calls. A listener is registered either with a
// node (scene-graph priority: front-most node first, active only while the node is
// running and not paused) or with a fixed priority (negative: before the scene graph,
// positive: after it). The dispatcher retains registered listeners.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Custom };

    Type getType() const { return _type; }
    /// A disabled listener is skipped; enabled by default.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    /// True while added to the dispatcher.
    bool isRegistered() const { return _registered; }
    /// True while paused with its node (or waiting for its node to enter the running scene).
    bool isPaused() const { return _paused; }
    /// The node for scene-graph priority, else null.
    Node* getAssociatedNode() const { return _node; }
    /// 0 for scene-graph listeners.
    int getFixedPriority() const { return _fixedPriority; }
    /// Whether the listener has the callbacks it needs to be added.
    virtual bool checkAvailable() const = 0;

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    Node* _node = nullptr;  // not retained; the node removes its listeners when it goes
    int _fixedPriority = 0;
    unsigned long long _order = 0;
};

}  // namespace engine
