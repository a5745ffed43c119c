#pragma once
// The one thread that writes a settings file, so that a save never costs the frame its
// disk time (a durable save is two fsyncs). The owner hands it snapshots of the values
// that nobody changes any more; the thread writes the newest one it has with
// saveSettingsFile, and snapshots that arrive while it writes are coalesced into its next
// write. The thread is woken only when it waits: one that is writing picks up the newest
// snapshot by itself, and the frame is spared the wake.
//
// Where no thread can be started the save is written on the caller's thread instead.
//
// The thread logs nothing itself (log sinks belong to the main thread): what went wrong
// is kept as report lines that the owner takes and logs. A failure is reported once, not
// once per save while it lasts, and the first save that works again says so.

#include <pthread.h>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/SettingsFormat.h"

namespace engine {

class SettingsWriter {
public:
    /// A writer of `path`; its thread starts with the first `submit`.
    explicit SettingsWriter(std::string path);
    /// Finishes what was handed over, then stops the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    /// Hands over the values to save (not null; the caller no longer changes them);
    /// returns at once.
    void submit(std::shared_ptr<const SettingEntries> snapshot);

    /// Blocks until everything handed over so far has been written or has failed. True
    /// when the file holds the last values handed over (or nothing was ever handed over).
    bool waitUntilWritten();

    /// True when the newest finished save failed and nothing newer is waiting: the owner
    /// hands its values over again on its next flush.
    bool lastSaveFailed();

    struct Report {
        LogLevel level;
        std::string message;
    };
    /// The lines to log since the last call.
    std::vector<Report> takeReports();

private:
    static void* threadMain(void* writer);
    void run();
    // Writes the pending snapshot; called with `lock` held, which it releases meanwhile.
    void writePending(std::unique_lock<std::mutex>& lock);
    void report(LogLevel level, std::string message);

    const std::string _path;
    std::mutex _mutex;
    std::condition_variable _wake;                   // work or stop for the thread
    std::condition_variable _written;                // a save finished
    std::shared_ptr<const SettingEntries> _pending;  // the newest snapshot not yet taken
    bool _waiting = false;                           // the thread sleeps on _wake
    std::uint64_t _submitted = 0;                    // number of the newest snapshot handed over
    std::uint64_t _finished = 0;  // number of the newest snapshot written or failed
    bool _lastFailed = false;
    std::string _failureReported;  // the failure last reported ("" while saves work)
    std::string _warningReported;  // likewise for backups
    std::vector<Report> _reports;
    bool _stopping = false;
    bool _threadStarted = false;
    pthread_t _thread{};
};

}  // namespace engine
