#pragma once
// Owns one JNI local reference and deletes it when dropped, so a bridge call leaves no
// local reference behind however it returns (a long-lived native thread would otherwise
// fill the local reference table).

#include <jni.h>

#include <utility>

namespace jni {

template <class T>
class LocalRef {
public:
    LocalRef() = default;
    /// Takes `ref` (null allowed) created in `env`.
    LocalRef(JNIEnv* env, T ref) : _env(env), _ref(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept
        : _env(other._env), _ref(std::exchange(other._ref, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            drop();
            _env = other._env;
            _ref = std::exchange(other._ref, nullptr);
        }
        return *this;
    }
    ~LocalRef() { drop(); }

    T get() const { return _ref; }
    explicit operator bool() const { return _ref != nullptr; }
    /// Gives the reference up without deleting it (a native method returning it to Java).
    T release() { return std::exchange(_ref, nullptr); }

private:
    void drop() {
        if (_ref) _env->DeleteLocalRef(std::exchange(_ref, nullptr));
    }

    JNIEnv* _env = nullptr;
    T _ref = nullptr;
};

}  // namespace jni
