#pragma once
// Events handed to listeners. They live on the dispatcher's stack for the length of one
// dispatch; keep no pointer to them.

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Custom };

    virtual ~Event() = default;
    Type getType() const { return _type; }
    /// No later listener receives this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    /// The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }

protected:
    explicit Event(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, Touch* touch) : Event(Type::Touch), _code(code), _touch(touch) {}
    EventCode getEventCode() const { return _code; }
    Touch* getTouch() const { return _touch; }

private:
    EventCode _code;
    Touch* _touch;
};

}  // namespace engine
