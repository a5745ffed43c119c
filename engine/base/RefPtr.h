/*
 * Ties one reference of an object to the lifetime of a handle. Copies add a reference, moves hand
 * over the existing one and leave the source null, and the destructor drops what is held.
 */
#pragma once
// Owning handle for reference-counted objects: retains on acquire, releases on drop.

#include <cstddef>
#include <utility>

namespace engine {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `object` (null allowed).
    RefPtr(T* object) : _object(object) { retain(); }
    RefPtr(const RefPtr& other) : _object(other._object) { retain(); }
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : _object(other.get()) {
        // The copy constructor above does not cover a RefPtr of another type, so this one must
        // retain for itself. It compiles only where U* converts to T*.
        retain();
    }
    ~RefPtr() { release(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        // Without this check a self-move would release the object and leave the handle null.
        if (this != &other) {
            release();
            _object = std::exchange(other._object, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    /// Takes `object` (retaining it) and drops the previous one; safe when they are the same.
    void reset(T* object = nullptr) {
        // Retaining first keeps an object alive when this handle holds its last reference and is
        // given it again.
        if (object) object->retain();
        release();
        _object = object;
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    bool operator==(const RefPtr& other) const { return _object == other._object; }
    bool operator==(const T* other) const { return _object == other; }

private:
    void retain() {
        if (_object) _object->retain();
    }
    void release() {
        // The field is cleared before the release, so a destructor that reaches back to this
        // handle finds null and cannot release a second time.
        if (_object) std::exchange(_object, nullptr)->release();
    }

    T* _object = nullptr;
};

}  // namespace engine
