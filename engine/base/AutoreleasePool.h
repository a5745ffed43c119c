#pragma once
// The pool that takes the creator's reference of objects made by factories. The director
// drains it once per frame, after rendering; tests drain it with `clear`.

#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    /// Releases every pooled object once. Objects autoreleased while draining stay for the
    /// next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

    ~AutoreleasePool();

private:
    AutoreleasePool() = default;
    std::vector<Ref*> _objects;
};

}  // namespace engine
