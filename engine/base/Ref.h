#pragma once
// Intrusive reference counting. A new object starts with one reference owned by its
// creator; factories hand that reference to the autorelease pool, which drops it when it
// drains (once per frame), so an object survives the frame only if something retained it
// (a parent's `addChild`, a `RefPtr` member, an action manager).

#include <new>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    /// Drops one reference; the object deletes itself when none is left.
    void release();
    /// Moves the creator's reference to the current autorelease pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned _referenceCount = 1;
};

/// Finishes a factory: an initialised object goes to the autorelease pool and is returned,
/// one that failed `init` (or failed to allocate) is released (so protected destructors
/// work) and null returned.
/// Usage: `auto* node = new (std::nothrow) Node(); return createdOrNull(node, node &&
/// node->init());`
template <class T>
T* createdOrNull(T* object, bool initialised) {
    if (object && initialised) {
        object->autorelease();
        return object;
    }
    if (object) object->release();
    return nullptr;
}

}  // namespace engine
