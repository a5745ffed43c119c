/*
 * Turns an eye, a centre and an up direction into a 2D transform and writes it to the bound node.
 * Starting the action binds the node and applies the view; from then on each accepted setter call
 * recomputes and rewrites it, and stopping unbinds. Time plays no part in the result.
 */
#include "engine/actions/ActionCamera.h"

#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

ActionCamera* ActionCamera::create() {
    auto* camera = new (std::nothrow) ActionCamera();
    // The zero duration does not end the camera, because `isDone` is always false.
    return createdOrNull(camera, camera && camera->initWithDuration(0.0f));
}

// Copies the fields directly, as they have already passed the setters' checks. The binding is left
// out.
ActionCamera* ActionCamera::clone() const {
    ActionCamera* camera = create();
    if (camera) {
        camera->_eye = _eye;
        camera->_center = _center;
        camera->_up = _up;
    }
    return camera;
}

void ActionCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _viewTarget = target;
    applyView();
}

// Unbinds first, so later setter calls only store their values. The last view written to the node
// is not reset here.
void ActionCamera::stop() {
    _viewTarget = nullptr;
    ActionInterval::stop();
}

bool ActionCamera::acceptPoint(const char* what, const Vec3& value) const {
    if (value.isFinite()) return true;
    QV_LOGW(action_arguments::kTag, "ActionCamera: %s must be finite, got (%g, %g, %g); kept", what,
            static_cast<double>(value.x), static_cast<double>(value.y),
            static_cast<double>(value.z));
    return false;
}

void ActionCamera::setEye(const Vec3& eye) {
    if (!acceptPoint("eye", eye)) return;
    _eye = eye;
    applyView();
}

void ActionCamera::setCenter(const Vec3& center) {
    if (!acceptPoint("centre", center)) return;
    _center = center;
    applyView();
}

void ActionCamera::setUp(const Vec3& up) {
    if (!acceptPoint("up", up)) return;
    _up = up;
    applyView();
}

// Worked through for eye (10, 20, 1), centre (10, 20, 0), up (0, 1, 0): forward is (0, 0, -1),
// side (1, 0, 0) and up (0, 1, 0), which gives a plain translation by (-10, -20).
AffineTransform ActionCamera::getViewTransform() const {
    const Vec3 forward = (_center - _eye).getNormalized();
    const Vec3 side = forward.cross(_up).getNormalized();
    const Vec3 up = side.cross(forward);
    const AffineTransform fallback = AffineTransform::translation(-_center.x, -_center.y);
    if (side == Vec3{} || up == Vec3{}) return fallback;
    // Rows of the view: x' = side . (p - eye), y' = up . (p - eye), with p = (x, y, 0).
    const AffineTransform view{side.x, up.x, side.y, up.y, -side.dot(_eye), -up.dot(_eye)};
    // Far-away eyes with huge coordinates can still overflow the products.
    const bool finite = std::isfinite(view.a) && std::isfinite(view.b) && std::isfinite(view.c) &&
                        std::isfinite(view.d) && std::isfinite(view.tx) && std::isfinite(view.ty);
    // The setters keep the centre finite, so the fallback is finite too and no NaN or infinity
    // reaches the node.
    return finite ? view : fallback;
}

void ActionCamera::applyView() {
    if (_viewTarget) _viewTarget->setAdditionalTransform(getViewTransform());
}

}  // namespace engine
