/*
 * Implements the reference count and the pool that defers a release. autorelease() changes no
 * count: the pool takes over a reference the caller already holds and drops it when cleared.
 */
#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    QV_ASSERT(_referenceCount > 0, "retain of a released object");
    ++_referenceCount;
}

void Ref::release() {
    QV_ASSERT(_referenceCount > 0, "release of a released object");
    // The last release deletes the object, so the caller must not touch it afterwards unless it
    // holds another reference.
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

AutoreleasePool::~AutoreleasePool() {
    clear();
}

void AutoreleasePool::addObject(Ref* object) {
    // There is no check for duplicates: an object added twice is released twice, and so needs two
    // references to give up.
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Swap first: a destructor may autorelease new objects, which then wait for the next drain.
    std::vector<Ref*> draining;
    draining.swap(_objects);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
