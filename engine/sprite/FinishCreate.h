#pragma once
// Last step of a factory for classes whose destructor is protected: an initialised object
// goes to the autorelease pool, one that failed `init` drops its creator reference (which
// deletes it through Ref, the only code allowed to).

namespace engine {

template <class T>
T* finishCreate(T* object, bool initialised) {
    if (!object) return nullptr;
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
