#pragma once
// The root of what the director shows. Its position is its origin (the anchor does not
// shift it) and its content size is the window size at creation.

#include "engine/core/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

}  // namespace engine
