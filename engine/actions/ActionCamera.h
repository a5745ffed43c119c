#pragma once
// The look-at camera: views its target from an eye point towards a centre point, with an
// up direction, and shows the result through the target's additional transform.
//
// The view is orthographic onto the z = 0 plane: a point p of the target's space is drawn
// at (side . (p - eye), up' . (p - eye)), where forward runs from the eye to the centre,
// side = forward x up and up' = side x forward (all unit length). With the eye straight
// above the centre (eye (cx, cy, z > 0), centre (cx, cy, 0), up (0, 1, 0)) that is exactly
// a translation by (-cx, -cy): the centre is drawn at the target's origin. When the
// directions are degenerate (eye on the centre, up along the line of sight) the view falls
// back to that translation by minus the centre.
//
// Binding. The camera takes its target when started (`Node::runAction`) and lets go when it
// is stopped (`stopAction`, `stopAllActions`, or the target's cleanup). It never ends by
// itself, so the action manager, which retains a running action's target, keeps the target
// alive for as long as the camera points at it; a camera kept in a `RefPtr` by its own
// target is therefore never left pointing at a destroyed node. While bound, every change of
// the eye, the centre or the up direction rewrites the target's additional transform at
// once, whether or not the action manager steps the camera (a paused target still moves
// its view). Unbound, changes are stored and applied when the camera is run again. A camera
// started by hand (`startWithTarget` without the manager) must be stopped by hand before
// its target goes.
// Defaults: eye (0, 0, 1), centre (0, 0, 0), up (0, 1, 0), which show the target unmoved.

#include "engine/actions/Vec3.h"
#include "engine/base/Math.h"
#include "engine/core/Action.h"

namespace engine {

class ActionCamera : public ActionInterval {
public:
    /// Autoreleased; null only when out of memory.
    static ActionCamera* create();
    /// A new, unbound camera with the same eye, centre and up.
    ActionCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    /// The view changes only through the setters; a step does nothing.
    void step(float) override {}
    void update(float) override {}

    /// Non-finite coordinates are refused with a log line (the previous value stays).
    void setEye(float x, float y, float z) { setEye(Vec3{x, y, z}); }
    void setEye(const Vec3& eye);
    void setCenter(float x, float y, float z) { setCenter(Vec3{x, y, z}); }
    void setCenter(const Vec3& center);
    void setUp(float x, float y, float z) { setUp(Vec3{x, y, z}); }
    void setUp(const Vec3& up);
    const Vec3& getEye() const { return _eye; }
    const Vec3& getCenter() const { return _center; }
    const Vec3& getUp() const { return _up; }

    /// The transform the camera gives its target for the current eye, centre and up.
    AffineTransform getViewTransform() const;
    /// The node whose view the camera sets now; null while unbound.
    Node* getViewTarget() const { return _viewTarget; }

private:
    ActionCamera() = default;
    bool acceptPoint(const char* what, const Vec3& value) const;
    void applyView();

    Vec3 _eye{0.0f, 0.0f, 1.0f};
    Vec3 _center;
    Vec3 _up{0.0f, 1.0f, 0.0f};
    Node* _viewTarget = nullptr;  // not retained: the action manager holds it while bound
};

}  // namespace engine
