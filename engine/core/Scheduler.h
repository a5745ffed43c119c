#pragma once
// Per-frame updates and timers. One pass per frame, `update(dt)`:
//   1. the system update (the action manager), before everything else;
//   2. `Node::update(dt)` of every scheduled node: negative priorities first, then 0, then
//      positive, equal priorities in order of scheduling;
//   3. timers, in order of scheduling.
// Anything scheduled during a pass is first called in the next pass (so "scheduled in
// frame k's update" means "first called in frame k + 1"; scheduled from input, which comes
// before the scheduler, means "first called in frame k"). Anything unscheduled during a
// pass, including a node unscheduling itself or another node inside its own update, is not
// called again, and entries are only freed after the pass. A node's destructor unschedules
// it, so a destroyed node is never called. Targets are retained only for the length of
// their own call.
//
// Timers fire at most once per pass, when the time summed since the last call (or since
// scheduling) reaches the interval; the first call waits for the delay instead when one is
// given. The callback gets that summed time, and the sum starts again from zero. A 1 s timer
// at a fixed 1/60 s dt therefore fires every 60th pass, and an interval of 0 every pass.
// Negative or non-finite intervals and delays count as 0.
//
// Pause is per entry: `pauseTarget` pauses the target's entries that exist, `resumeTarget`
// resumes them, and a new entry starts paused or not as the caller says.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;
class Ref;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs one pass with `dt` seconds (a negative or non-finite dt counts as 0).
    void update(float dt);

    /// The step run first in every pass (the director installs the action manager here).
    void setSystemUpdate(std::function<void(float)> systemUpdate) {
        _systemUpdate = std::move(systemUpdate);
    }

    /// Schedules `target->update(dt)`. Scheduling again with the same priority keeps the
    /// entry; with another priority it replaces it.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(const Node* target);
    bool isUpdateScheduled(const Node* target) const;

    /// A timer under (`target`, `key`); re-scheduling the same pair replaces it. `repeat`
    /// counts calls after the first. A null target or empty key is refused with a log line.
    void schedule(std::function<void(float)> callback, Ref* target, float intervalSeconds,
                  unsigned repeat, float delaySeconds, bool paused, const std::string& key);
    void unschedule(const std::string& key, const Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    /// Removes the target's update and all its timers.
    void unscheduleAllForTarget(const Ref* target);
    /// Removes every update and timer (the system update stays).
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);

    /// Live entries, for tests and statistics.
    size_t getUpdateCount() const;
    size_t getTimerCount() const;

private:
    struct UpdateEntry;
    struct TimerEntry;

    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void runTimer(TimerEntry& timer, float dt);
    /// Frees removed entries (all of them once a pass ended, otherwise only when they are
    /// many) and moves the pending ones in.
    void purge(bool passEnded);
    void markRemoved(UpdateEntry& entry);
    void markRemoved(TimerEntry& timer);
    void setTargetPaused(const Ref* target, bool paused);
    TimerEntry* findTimer(const std::string& key, const Ref* target) const;

    std::function<void(float)> _systemUpdate;
    std::vector<std::unique_ptr<UpdateEntry>> _updates;  // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;
    std::unordered_map<const Ref*, UpdateEntry*> _updateByTarget;
    std::vector<std::unique_ptr<TimerEntry>> _timers;  // in order of scheduling
    std::vector<std::unique_ptr<TimerEntry>> _pendingTimers;
    size_t _removedUpdates = 0;  // marked but not yet freed
    size_t _removedTimers = 0;
    size_t _liveTimers = 0;  // in both timer lists, not removed
    unsigned long long _nextOrder = 0;
    bool _inPass = false;
};

}  // namespace engine
