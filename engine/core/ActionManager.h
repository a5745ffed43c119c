#pragma once
// Runs every action once per frame (the scheduler calls `update` first in its pass).
//
// The manager retains each action and its target while the action runs. Targets are
// stepped in the order they got their first action, a target's actions in the order they
// were run. Per action and per step: skip if paused; `step(dt)`; if it is then done, `stop()`
// it and remove it. An action removed while the pass runs (by another action, a callback
// inside it, or the removal of its target) is stopped at once and not stepped again; one
// that removes itself finishes its own `step` before it is released. Actions added during
// the pass are first stepped in the next pass, as the timing rule of Action.h says.
// Removing a target's actions (node cleanup) therefore never frees memory still in use: the
// memory is released after the pass, and only then can the target's last reference go.
//
// A node removed without cleanup keeps its actions, and they keep the node alive; call
// `stopAllActions` (or cleanup) before dropping such a node.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Steps every running, unpaused action by `dt` seconds.
    void update(float dt);

    /// Retains `action` and `target` and starts the action on the target (`startWithTarget`).
    /// An action already running is refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and removes `action` (found through its original target). Unknown: no-op.
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    /// Number of targets that have actions, for tests and statistics.
    size_t getTargetCount() const { return _byTarget.size(); }

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

private:
    struct Slot {
        Action* action = nullptr;  // retained; null once removed
        bool paused = false;
        uint64_t addedInPass = 0;  // number of the pass it was added in; 0: outside a pass
    };
    struct TargetEntry {
        Node* target = nullptr;  // retained
        std::vector<Slot> slots;
        size_t liveCount = 0;
        size_t index = 0;       // into _targets
        bool hasHoles = false;  // queued in _entriesWithHoles
    };

    TargetEntry* find(const Node* target) const;
    /// Stops the action in `slot` and queues its release.
    void clearSlot(TargetEntry& entry, Slot& slot);
    /// Drops the empty slots of the entries that lost actions and the targets left with
    /// none; releases what was queued, then the empty targets. Costs what was removed, not
    /// what is running.
    void compact();
    /// Closes the gaps that removed targets left in _targets (never during a pass).
    void squeezeTargets();

    std::vector<TargetEntry*> _targets;  // in order of first action; null where one left
    size_t _removedTargets = 0;          // null entries in _targets
    std::unordered_map<const Node*, TargetEntry*> _byTarget;
    std::vector<TargetEntry*> _entriesWithHoles;
    std::vector<Action*> _releaseQueue;
    // Scratch lists kept across frames so that compaction does not allocate every frame.
    std::vector<TargetEntry*> _compacting;
    std::vector<TargetEntry*> _emptied;
    std::vector<Action*> _releasing;
    uint64_t _passNumber = 0;
    bool _inPass = false;
    bool _inCompact = false;
};

}  // namespace engine
