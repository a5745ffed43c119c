#pragma once
// A layer that claims every touch reaching it and counts them: put it under a screen to
// see whether a touch got past that screen.

#include <new>

#include "engine/base/Ref.h"
#include "engine/core/Layer.h"

namespace qvtest {

class TouchProbe : public engine::Layer {
public:
    static TouchProbe* create() {
        auto* probe = new (std::nothrow) TouchProbe();
        const bool ok = probe && probe->init();
        if (ok) probe->setTouchEnabled(true);
        return engine::createdOrNull(probe, ok);
    }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

}  // namespace qvtest
