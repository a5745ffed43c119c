/*
 * Passes snapshots from the owner to one background thread through a single slot, `_pending`,
 * guarded by `_mutex`. submit numbers each snapshot and overwrites the slot; run sleeps until the
 * slot is filled or the writer stops; writePending empties the slot, saves with the mutex released
 * and then publishes the outcome. Waiting compares numbers, so a snapshot that was overwritten
 * counts as finished once a newer one is.
 */
#include "engine/io/SettingsWriter.h"

#include <cstring>

#include "engine/io/SettingsFile.h"

namespace engine {

SettingsWriter::SettingsWriter(std::string path) : _path(std::move(path)) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // run returns only when the slot is empty, so a snapshot still pending is saved before the
    // join ends.
    if (_threadStarted) pthread_join(_thread, nullptr);
}

void* SettingsWriter::threadMain(void* writer) {
    static_cast<SettingsWriter*>(writer)->run();
    return nullptr;
}

void SettingsWriter::submit(std::shared_ptr<const SettingEntries> snapshot) {
    std::unique_lock<std::mutex> lock(_mutex);
    _pending = std::move(snapshot);
    ++_submitted;
    if (!_threadStarted) {
        const int error = pthread_create(&_thread, nullptr, &SettingsWriter::threadMain, this);
        _threadStarted = error == 0;
        if (!_threadStarted) {
            // `_threadStarted` stays false, so the next submit tries to start a thread again.
            report(LogLevel::Warning, _path + ": no writer thread (" + std::strerror(error) +
                                          "): saving on the calling thread");
            writePending(lock);
            return;
        }
    }
    // Read under the mutex. If the thread is not waiting, it must take the mutex and test
    // `_pending` before it can sleep, so no snapshot is missed without a wake.
    const bool waiting = _waiting;
    lock.unlock();
    if (waiting) _wake.notify_one();
}

bool SettingsWriter::waitUntilWritten() {
    std::unique_lock<std::mutex> lock(_mutex);
    // Fixed on entry, so snapshots submitted during the wait do not prolong it.
    const std::uint64_t target = _submitted;
    _written.wait(lock, [&] { return _finished >= target; });
    return !_lastFailed;
}

bool SettingsWriter::lastSaveFailed() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastFailed && !_pending;
}

std::vector<SettingsWriter::Report> SettingsWriter::takeReports() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Report> reports;
    reports.swap(_reports);
    return reports;
}

void SettingsWriter::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        _waiting = true;
        _wake.wait(lock, [&] { return _pending || _stopping; });
        _waiting = false;
        if (!_pending) return;  // stopping, and everything handed over is written
        writePending(lock);
    }
}

void SettingsWriter::writePending(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<const SettingEntries> snapshot = std::move(_pending);
    _pending.reset();
    // Taken together with the snapshot. If 4, 5 and 6 arrive while 3 is being saved, the next
    // write takes 6, and finishing it also releases those waiting for 4 and 5.
    const std::uint64_t number = _submitted;
    lock.unlock();

    std::string reason, warning;
    const std::string text = writeSettings(*snapshot);
    snapshot.reset();  // the owner's next change need not copy the values
    const bool saved = saveSettingsFile(_path, text, reason, warning);

    lock.lock();
    _finished = number;
    _lastFailed = !saved;
    // The same reason again stays silent, while a different one is reported.
    if (!saved && reason != _failureReported) {
        report(LogLevel::Error, _path + ": not saved: " + reason +
                                    " (the values stay in memory; the next flush tries again)");
        _failureReported = reason;
    } else if (saved && !_failureReported.empty()) {
        report(LogLevel::Info, _path + ": saved again");
        _failureReported.clear();
    }
    // A save without a warning clears the remembered text, so the same trouble is reported anew if
    // it returns later.
    if (saved && warning != _warningReported) {
        if (!warning.empty()) report(LogLevel::Warning, _path + ": " + warning);
        _warningReported = warning;
    }
    _written.notify_all();
}

// Call with `_mutex` held: takeReports may swap the list from another thread.
void SettingsWriter::report(LogLevel level, std::string message) {
    _reports.push_back({level, std::move(message)});
}

}  // namespace engine
