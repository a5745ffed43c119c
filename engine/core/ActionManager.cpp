#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace engine {
namespace {
constexpr const char* kTag = "actions";
}  // namespace

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto found = _byTarget.find(target);
    return found == _byTarget.end() ? nullptr : found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        QV_LOGW(kTag, "addAction: null action or target ignored");
        return;
    }
    // A running action sits with the target it was started on, so one lookup suffices.
    if (const TargetEntry* running = find(action->getOriginalTarget())) {
        for (const Slot& slot : running->slots) {
            if (!QV_ASSERT(slot.action != action, "addAction: the action is already running"))
                return;
        }
    }
    TargetEntry* entry = find(target);
    if (!entry) {
        entry = new TargetEntry();
        entry->target = target;
        entry->index = _targets.size();
        target->retain();
        _targets.push_back(entry);
        _byTarget[target] = entry;
    }
    action->retain();
    entry->slots.push_back(Slot{action, paused, _inPass ? _passNumber : 0});
    ++entry->liveCount;
    action->startWithTarget(target);
}

void ActionManager::clearSlot(TargetEntry& entry, Slot& slot) {
    if (!slot.action) return;
    Action* action = slot.action;
    slot.action = nullptr;
    --entry.liveCount;
    if (!entry.hasHoles) {
        entry.hasHoles = true;
        _entriesWithHoles.push_back(&entry);
    }
    action->stop();
    _releaseQueue.push_back(action);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetEntry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    for (Slot& slot : entry->slots) {
        if (slot.action == action) {
            clearSlot(*entry, slot);
            break;
        }
    }
    if (!_inPass) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (tag == Action::kInvalidTag) return;
    TargetEntry* entry = find(target);
    if (!entry) return;
    for (Slot& slot : entry->slots) {
        if (slot.action && slot.action->getTag() == tag) {
            clearSlot(*entry, slot);
            break;
        }
    }
    if (!_inPass) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    TargetEntry* entry = find(target);
    if (!entry) return;
    // Index loop: `stop` of one action may run code that adds actions to this target.
    for (size_t i = 0; i < entry->slots.size(); ++i) clearSlot(*entry, entry->slots[i]);
    if (!_inPass) compact();
}

void ActionManager::removeAllActions() {
    for (size_t t = 0; t < _targets.size(); ++t) {
        TargetEntry* entry = _targets[t];
        if (!entry) continue;
        for (size_t i = 0; i < entry->slots.size(); ++i) clearSlot(*entry, entry->slots[i]);
    }
    if (!_inPass) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::kInvalidTag) return nullptr;
    const TargetEntry* entry = find(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->slots) {
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = find(target);
    return entry ? entry->liveCount : 0;
}

void ActionManager::pauseTarget(const Node* target) {
    if (TargetEntry* entry = find(target)) {
        for (Slot& slot : entry->slots) slot.paused = true;
    }
}

void ActionManager::resumeTarget(const Node* target) {
    if (TargetEntry* entry = find(target)) {
        for (Slot& slot : entry->slots) slot.paused = false;
    }
}

void ActionManager::update(float dt) {
    if (_inPass) return;
    _inPass = true;
    ++_passNumber;
    // Targets and slots added during the pass sit past these counts or carry this pass's
    // number; indices stay valid because nothing is erased until `compact`.
    const size_t targetCount = _targets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetEntry* entry = _targets[t];
        if (!entry) continue;
        for (size_t i = 0; i < entry->slots.size(); ++i) {
            const Slot& current = entry->slots[i];
            if (!current.action || current.paused || current.addedInPass == _passNumber) continue;
            Action* action = current.action;
            // No extra reference is needed for the step: an action removed during the pass
            // (even by itself, or with its target) waits in the release queue until the
            // pass is over, and the entry keeps the target.
            action->step(dt);
            // The slot vector may have grown (and moved) during the step.
            Slot& slot = entry->slots[i];
            if (slot.action == action && action->isDone()) clearSlot(*entry, slot);
        }
    }
    _inPass = false;
    compact();
    if (_removedTargets != 0) squeezeTargets();
}

void ActionManager::compact() {
    // Re-entered from a release below: the loop there picks up whatever was queued.
    if (_inCompact) return;
    _inCompact = true;
    while (!_entriesWithHoles.empty() || !_releaseQueue.empty() || !_emptied.empty()) {
        _compacting.swap(_entriesWithHoles);
        for (TargetEntry* entry : _compacting) {
            entry->hasHoles = false;
            std::erase_if(entry->slots, [](const Slot& slot) { return slot.action == nullptr; });
            if (entry->liveCount != 0) continue;
            _byTarget.erase(entry->target);
            _targets[entry->index] = nullptr;
            ++_removedTargets;
            _emptied.push_back(entry);
        }
        _compacting.clear();
        // Releasing may destroy targets, whose destructors call back into this manager; the
        // containers are consistent by now, and each queue is taken over before it is walked.
        _releasing.swap(_releaseQueue);
        for (Action* action : _releasing) action->release();
        _releasing.clear();
        _compacting.swap(_emptied);
        for (TargetEntry* entry : _compacting) {
            Node* target = entry->target;
            delete entry;
            target->release();
        }
        _compacting.clear();
    }
    _inCompact = false;
    // Gaps are closed once they are half the list, so removing targets one by one stays
    // linear overall.
    if (!_inPass && _removedTargets * 2 > _targets.size()) squeezeTargets();
}

void ActionManager::squeezeTargets() {
    if (_inPass) return;
    size_t kept = 0;
    for (TargetEntry* entry : _targets) {
        if (!entry) continue;
        entry->index = kept;
        _targets[kept++] = entry;
    }
    _targets.resize(kept);
    _removedTargets = 0;
}

}  // namespace engine
