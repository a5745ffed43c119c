#pragma once
// Eased actions: the inner action's progress goes through an easing curve (Easing.h). The
// eased action lasts as long as the inner one, starts and stops it with itself, and ends
// exactly where the inner action ends. A curve that turns back (the bounce) moves a plain
// inner action back and forth; a sequence inside it does not replay steps already ended.

#include <new>

#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    ActionEase() = default;
    /// False (logged under `name`) for a null or never-ending inner action.
    bool initWithAction(const char* name, ActionInterval* action);
    /// The curve: progress in [0, 1] to eased progress.
    virtual float ease(float t) const = 0;

    /// Shared body of the factories and clones of the concrete eases.
    template <class Ease>
    static Ease* make(const char* name, ActionInterval* action) {
        auto* ease = new (std::nothrow) Ease();
        return createdOrNull(ease, ease && ease->initWithAction(name, action));
    }
    /// A copy of the inner action for `clone`, or null (logged).
    ActionInterval* cloneInner() const;

private:
    RefPtr<ActionInterval> _inner;
    bool _innerStarted = false;
};

/// Starts slowly.
class EaseSineIn : public ActionEase {
public:
    /// Null (logged) for a null or never-ending action. Autoreleased.
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;

protected:
    float ease(float t) const override;

private:
    friend class ActionEase;
    EaseSineIn() = default;
};

/// Ends slowly.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    friend class ActionEase;
    EaseSineOut() = default;
};

/// Slow at both ends.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    friend class ActionEase;
    EaseSineInOut() = default;
};

/// Lands on the end value and bounces back a little, three times.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    friend class ActionEase;
    EaseBounceOut() = default;
};

}  // namespace engine
