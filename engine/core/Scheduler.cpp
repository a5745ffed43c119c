/*
 * Keeps two lists, node updates sorted by priority and timers in scheduling order, and walks both
 * once per call of update. A change made while a pass runs touches neither list's layout: removal
 * only sets a flag on the entry, and new entries wait in pending lists. When the pass ends, purge
 * frees the flagged entries and moves the pending ones in. Outside a pass, entries are inserted
 * directly and purge runs only when enough flags have built up. The map from target to update
 * entry holds live entries only, so marking an update removed goes together with erasing it from
 * the map.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// Summing a fixed float dt drifts a few ulps below the exact total; without this slack a
// 1 s timer at 1/60 s would fire on the 61st pass instead of the 60th.
constexpr float kTimeSlackSeconds = 1e-5f;

// NaN, infinity, zero and negative steps all become 0. A NaN added to a timer's sum would make the
// threshold comparison in runTimer false and so fire the timer.
float sanitizedDt(float dt) {
    return (std::isfinite(dt) && dt > 0.0f) ? dt : 0.0f;
}

float sanitizedSeconds(float seconds) {
    return (std::isfinite(seconds) && seconds > 0.0f) ? seconds : 0.0f;
}

}  // namespace

// Heap-allocated so that its address survives moves between the pending and the sorted list;
// _updateByTarget keeps raw pointers to it.
struct Scheduler::UpdateEntry {
    Node* target = nullptr;
    int priority = 0;
    // Grows with every scheduling and breaks ties between equal priorities.
    unsigned long long order = 0;
    bool paused = false;
    bool removed = false;
};

// One timer and its progress. Removed entries can sit beside a live one with the same target and
// key until purge frees them.
struct Scheduler::TimerEntry {
    std::function<void(float)> callback;
    Ref* target = nullptr;
    std::string key;
    float interval = 0.0f;
    float delay = 0.0f;
    unsigned repeat = 0;  // calls allowed after the first
    // Stays 0 for kRepeatForever, so an endless timer has no counter to overflow.
    unsigned callsAfterFirst = 0;
    bool calledOnce = false;
    float accumulated = 0.0f;
    bool paused = false;
    bool removed = false;
};

Scheduler::Scheduler() = default;
// Defined here, where the entry types are complete, because destroying the unique_ptr lists needs
// their full definitions.
Scheduler::~Scheduler() = default;

// ---- per-frame updates --------------------------------------------------------------------

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    if (!QV_ASSERT(target != nullptr, "scheduleUpdate: null target ignored")) return;
    auto found = _updateByTarget.find(target);
    if (found != _updateByTarget.end()) {
        // The existing entry keeps its place and its pause state; the paused argument has no
        // effect here.
        if (found->second->priority == priority) return;
        markRemoved(*found->second);
        _updateByTarget.erase(found);
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    // A replacement gets a new number too, so after a change of priority the target runs behind
    // the others already at that priority.
    entry->order = _nextOrder++;
    entry->paused = paused;
    _updateByTarget[target] = entry.get();
    if (_inPass) {
        _pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    auto comesBefore = [](const std::unique_ptr<UpdateEntry>& a,
                          const std::unique_ptr<UpdateEntry>& b) {
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order < b->order;
    };
    // With priorities -1, 0, 0, 5 in the list, a new 0 has the highest order and lands just before
    // the 5. Flagged entries keep their sort position, so the binary search stays valid while they
    // wait to be freed.
    auto at = std::upper_bound(_updates.begin(), _updates.end(), entry, comesBefore);
    _updates.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(const Node* target) {
    auto found = _updateByTarget.find(target);
    if (found == _updateByTarget.end()) return;
    markRemoved(*found->second);
    _updateByTarget.erase(found);
    if (!_inPass) purge(/*passEnded=*/false);
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return _updateByTarget.find(target) != _updateByTarget.end();
}

// ---- timers -------------------------------------------------------------------------------

Scheduler::TimerEntry* Scheduler::findTimer(const std::string& key, const Ref* target) const {
    // Skipping removed entries matters: a replaced timer may still be in the list under the same
    // pair.
    for (const auto& timer : _timers) {
        if (!timer->removed && timer->target == target && timer->key == key) return timer.get();
    }
    // A timer scheduled earlier in the running pass is found here, so it can be replaced or
    // unscheduled before its first call.
    for (const auto& timer : _pendingTimers) {
        if (!timer->removed && timer->target == target && timer->key == key) return timer.get();
    }
    return nullptr;
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float intervalSeconds,
                         unsigned repeat, float delaySeconds, bool paused, const std::string& key) {
    if (!QV_ASSERT(target && !key.empty() && callback,
                   "schedule: refused a timer without target, key or callback")) {
        return;
    }
    // The replacement starts from nothing: its sum and call count are zero and it goes to the end
    // of the order.
    if (TimerEntry* old = findTimer(key, target)) markRemoved(*old);
    auto timer = std::make_unique<TimerEntry>();
    timer->callback = std::move(callback);
    timer->target = target;
    timer->key = key;
    timer->interval = sanitizedSeconds(intervalSeconds);
    timer->delay = sanitizedSeconds(delaySeconds);
    timer->repeat = repeat;
    timer->paused = paused;
    ++_liveTimers;
    // The timer loop reads its list size only after the node updates, so a timer added directly
    // from a node's update would be called in the same pass.
    if (_inPass) {
        _pendingTimers.push_back(std::move(timer));
    } else {
        _timers.push_back(std::move(timer));
        purge(/*passEnded=*/false);
    }
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    TimerEntry* timer = findTimer(key, target);
    if (!timer) return;
    markRemoved(*timer);
    if (!_inPass) purge(/*passEnded=*/false);
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(key, target) != nullptr;
}

// ---- whole targets ------------------------------------------------------------------------

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    if (!target) return;
    // Every live update entry is in the map, so one lookup finds the target's.
    auto found = _updateByTarget.find(target);
    if (found != _updateByTarget.end()) {
        markRemoved(*found->second);
        _updateByTarget.erase(found);
    }
    // With no live timers, both scans are skipped, which keeps this cheap for targets that only
    // use updates.
    if (_liveTimers != 0) {
        for (auto& timer : _timers) {
            if (timer->target == target && !timer->removed) markRemoved(*timer);
        }
        for (auto& timer : _pendingTimers) {
            if (timer->target == target && !timer->removed) markRemoved(*timer);
        }
    }
    if (!_inPass) purge(/*passEnded=*/false);
}

void Scheduler::unscheduleAll() {
    for (auto& entry : _updates) markRemoved(*entry);
    for (auto& entry : _pendingUpdates) markRemoved(*entry);
    for (auto& timer : _timers) markRemoved(*timer);
    for (auto& timer : _pendingTimers) markRemoved(*timer);
    _updateByTarget.clear();
    if (!_inPass) purge(/*passEnded=*/false);
}

void Scheduler::pauseTarget(const Ref* target) {
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(const Ref* target) {
    setTargetPaused(target, false);
}

void Scheduler::setTargetPaused(const Ref* target, bool paused) {
    if (!target) return;
    auto found = _updateByTarget.find(target);
    // This also reaches an entry still in the pending list, since the map covers both.
    if (found != _updateByTarget.end()) found->second->paused = paused;
    if (_liveTimers == 0) return;
    for (auto& timer : _timers) {
        if (timer->target == target && !timer->removed) timer->paused = paused;
    }
    for (auto& timer : _pendingTimers) {
        if (timer->target == target && !timer->removed) timer->paused = paused;
    }
}

void Scheduler::markRemoved(UpdateEntry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    ++_removedUpdates;
}

void Scheduler::markRemoved(TimerEntry& timer) {
    // Marking twice must change nothing: a second decrement could wrap the unsigned live count
    // below zero. unscheduleAll relies on this when it marks whole lists unchecked.
    if (timer.removed) return;
    timer.removed = true;
    --_liveTimers;
    ++_removedTimers;
}

size_t Scheduler::getUpdateCount() const {
    return _updateByTarget.size();
}

size_t Scheduler::getTimerCount() const {
    return _liveTimers;
}

// ---- the pass -----------------------------------------------------------------------------

void Scheduler::update(float dt) {
    dt = sanitizedDt(dt);
    // A nested pass would end in a purge that frees entries the outer loops are still using.
    if (!QV_ASSERT(!_inPass, "update: nested pass ignored")) return;
    _inPass = true;
    if (_systemUpdate) _systemUpdate(dt);

    // Entries are only marked during the pass, never erased, so indices stay valid; the
    // size is fixed first because anything scheduled now waits in the pending lists.
    const size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& entry = *_updates[i];
        // Flags are read when the entry's turn comes, so a pause or removal by an earlier callback
        // takes effect within this pass.
        if (entry.removed || entry.paused) continue;
        Node* target = entry.target;
        // Keeps the node alive until its own update returns, even if that update drops the last
        // other reference.
        target->retain();
        target->update(dt);
        target->release();
    }

    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        TimerEntry& timer = *_timers[i];
        if (timer.removed || timer.paused) continue;
        runTimer(timer, dt);
    }
    _inPass = false;
    purge(/*passEnded=*/true);
}

void Scheduler::runTimer(TimerEntry& timer, float dt) {
    timer.accumulated += dt;
    // Without a delay the first call waits one interval, like every later one.
    const float threshold =
        timer.calledOnce ? timer.interval : (timer.delay > 0.0f ? timer.delay : timer.interval);
    // An interval of 0 passes this test even when dt is 0, so such a timer fires on every unpaused
    // pass.
    if (timer.accumulated + kTimeSlackSeconds < threshold) return;
    const float elapsed = timer.accumulated;
    // The overshoot is dropped: with an interval of 1 and dt 0.3, the fourth pass fires with 1.2
    // and the next wait starts at 0, not 0.2.
    timer.accumulated = 0.0f;

    bool last = false;
    if (!timer.calledOnce) {
        timer.calledOnce = true;
        last = timer.repeat == 0;
    } else if (timer.repeat != kRepeatForever) {
        // With repeat 2, the first call leaves this count at 0, the second makes it 1 and the
        // third makes it 2, which is the last.
        ++timer.callsAfterFirst;
        last = timer.callsAfterFirst >= timer.repeat;
    }
    // Marked before the call so that the callback may schedule the same key again.
    if (last) markRemoved(timer);

    Ref* target = timer.target;
    target->retain();
    // Called in place: entries (and their callbacks) are never changed or freed during a
    // pass, only marked, so replacing or unscheduling itself leaves this function intact.
    timer.callback(elapsed);
    target->release();
}

void Scheduler::purge(bool passEnded) {
    // Between passes, removed entries are only skipped until they make up half the list, so
    // that unscheduling many targets one by one (a scene torn down) stays linear overall.
    if (_removedUpdates != 0 && (passEnded || _removedUpdates * 2 > _updates.size())) {
        std::erase_if(_updates, [](const std::unique_ptr<UpdateEntry>& e) { return e->removed; });
        // Entries flagged while pending were counted as well; they are freed when the pending list
        // is cleared below, so zero holds for both lists.
        _removedUpdates = 0;
    }
    if (_removedTimers != 0 && (passEnded || _removedTimers * 2 > _timers.size())) {
        std::erase_if(_timers, [](const std::unique_ptr<TimerEntry>& t) { return t->removed; });
        _removedTimers = 0;
    }
    for (auto& entry : _pendingUpdates) {
        // Goes through the sorted insert, since a pending entry may have a lower priority value
        // than entries already listed.
        if (!entry->removed) insertUpdate(std::move(entry));
    }
    _pendingUpdates.clear();
    for (auto& timer : _pendingTimers) {
        if (!timer->removed) _timers.push_back(std::move(timer));
    }
    _pendingTimers.clear();
}

}  // namespace engine
