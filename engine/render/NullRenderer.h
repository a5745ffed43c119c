#pragma once
// A renderer that draws nothing and counts what a GPU backend would have drawn: the batching
// rule lives in the Renderer base class, so its draw-call counts are the GL backend's.
// Used by tests, headless runs and benchmarks. Screen captures fail (there are no pixels).

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    NullRenderer() : Renderer(/*keepsGeometry=*/false) {}
};

}  // namespace engine
