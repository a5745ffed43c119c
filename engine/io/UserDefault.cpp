/*
 * Keeps typed settings in memory, reads them from their file at the first access and hands
 * snapshots of them to a writer that saves them. Getters and setters work on one shared map, which
 * is copied before a change if the writer still holds it. A change only marks the store dirty;
 * flush() submits it and waitForPendingSave() tells whether it was written. A damaged or missing
 * file falls back to its backup, and a file that cannot be read at the moment blocks saving so
 * that it is not overwritten. The map is meant to be used from one thread.
 */
#include "engine/io/UserDefault.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsFile.h"
#include "engine/io/SettingsWriter.h"

namespace engine {
namespace {

constexpr const char* kTag = "settings";
constexpr const char* kHeldConsequence =
    "running on defaults and saving nothing until the next launch";

// The search covers the whole std::string, so it also finds a NUL in the middle, where a C string
// function would stop.
bool acceptableText(const std::string& text) {
    return text.find('\0') == std::string::npos;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = new UserDefault();  // never destroyed: used until exit
    return instance;
}

// Nothing is read here; loading waits for the first access. An empty path selects the default file
// in the writable folder at that time.
UserDefault::UserDefault(std::string filePath)
    : _requestedPath(std::move(filePath)), _entries(std::make_shared<SettingEntries>()) {}

// Waits for a save already submitted but does not flush, so changes made since the last flush are
// lost.
UserDefault::~UserDefault() {
    waitForPendingSave();
}

// The old writer is bound to the old path, so its save is finished before it is dropped. Changes
// not yet flushed are discarded, and the next access loads from the new path.
void UserDefault::setFilePath(std::string filePath) {
    waitForPendingSave();
    _writer.reset();
    _requestedPath = std::move(filePath);
    _filePath.clear();
    _entries = std::make_shared<SettingEntries>();
    _loaded = false;
    _dirty = false;
    _savesHeld = false;
}

const std::string& UserDefault::getFilePath() {
    // The actual path is only worked out by load(), so it must run first. The result is empty when
    // there is no writable folder.
    ensureLoaded();
    return _filePath;
}

void UserDefault::ensureLoaded() {
    if (!_loaded) load();
}

void UserDefault::load() {
    // Set before anything can fail, so that a bad file is read and logged once and not again at
    // every access.
    _loaded = true;
    _entries = std::make_shared<SettingEntries>();
    _dirty = false;
    _savesHeld = false;
    // writableFilePath logs when there is no writable folder; the store then lives in
    // memory only and every flush says so.
    _filePath = _requestedPath.empty() ? FileUtils::getInstance()->writableFilePath(kFileName)
                                       : _requestedPath;
    if (_filePath.empty()) return;

    const SettingsFileContent file = readSettingsFile(_filePath);
    std::string reason, skipped;
    switch (file.status) {
        case SettingsFileStatus::Missing:
            // A fresh installation, or a damaged file was moved aside and nothing saved since.
            switch (loadBackup(reason)) {
                // Loading the backup leaves `_dirty` false, so flush() does not write the main
                // file again until some value changes.
                case BackupResult::Loaded:
                    QV_LOGW(kTag, "%s: missing; loaded the backup of the last good save",
                            _filePath.c_str());
                    break;
                case BackupResult::Held:
                    QV_LOGE(kTag, "%s: missing, and %s; %s", _filePath.c_str(), reason.c_str(),
                            kHeldConsequence);
                    break;
                case BackupResult::Unusable:
                    QV_LOGE(kTag, "%s: missing, and %s; starting from defaults", _filePath.c_str(),
                            reason.c_str());
                    break;
                case BackupResult::Absent:
                    break;  // a fresh installation says nothing
            }
            return;
        case SettingsFileStatus::Link:
        case SettingsFileStatus::ReadFailed:
            // The file may still hold good settings; saving defaults over it would destroy them.
            // Values can still be changed in memory, but flush() submits nothing while this is
            // set.
            _savesHeld = true;
            QV_LOGE(kTag, "%s: cannot be read now (%s); left as it is; %s", _filePath.c_str(),
                    file.reason.c_str(), kHeldConsequence);
            return;
        case SettingsFileStatus::NotAFile:
            recoverDamaged(file.reason);
            return;
        case SettingsFileStatus::Read:
            break;
    }
    // The values go straight into the live map. Unknown parts are only listed in `skipped` and do
    // not fail the load.
    if (!readSettings(file.text, entriesToChange(), reason, &skipped)) {
        recoverDamaged(reason);
        return;
    }
    if (!skipped.empty()) {
        QV_LOGW(kTag, "%s: skipped what this version does not know (%s); every other entry is kept",
                _filePath.c_str(), skipped.c_str());
    }
}

// Handles a main file that cannot be parsed or is not a regular file: it reads it once more under
// the folder lock, moves it aside if it is still bad, then tries the backup.
void UserDefault::recoverDamaged(const std::string& reason) {
    std::string moved;
    {
        // Another process saving at this moment publishes a good file by rename: that one
        // must not be moved aside.
        SettingsFolderLock lock(_filePath);
        // If the second read succeeds, its values are used and neither the move nor the backup is
        // needed.
        const SettingsFileContent again = readSettingsFile(_filePath);
        std::string ignored;
        if (again.status == SettingsFileStatus::Read &&
            readSettings(again.text, entriesToChange(), ignored))
            return;
        // Drops whatever the failed reads put in, so that it cannot mix with the backup's values.
        entriesToChange().clear();
        const std::string aside = moveSettingsFileAside(_filePath);
        // `errno` must still be the one from the failed move, so no other call may come between
        // the two.
        moved = aside.empty() ? std::string("cannot be moved aside (") + std::strerror(errno) + ")"
                              : "moved aside to " + aside;
    }
    // The lock is released by now; it covers only the second read and the move.
    std::string backupReason;
    switch (loadBackup(backupReason)) {
        case BackupResult::Loaded:
            QV_LOGE(kTag, "%s: unreadable (%s); %s; loaded the backup of the last good save",
                    _filePath.c_str(), reason.c_str(), moved.c_str());
            break;
        case BackupResult::Held:
            QV_LOGE(kTag, "%s: unreadable (%s); %s; %s; %s", _filePath.c_str(), reason.c_str(),
                    moved.c_str(), backupReason.c_str(), kHeldConsequence);
            break;
        case BackupResult::Absent:
        case BackupResult::Unusable:
            QV_LOGE(kTag, "%s: unreadable (%s); %s; %s; starting from defaults", _filePath.c_str(),
                    reason.c_str(), moved.c_str(), backupReason.c_str());
            break;
    }
}

// Fills the map from the backup and tells the caller which message to log. `reason` is set for
// every result except Loaded.
UserDefault::BackupResult UserDefault::loadBackup(std::string& reason) {
    const std::string backup = settingsBackupPath(_filePath);
    const SettingsFileContent file = readSettingsFile(backup);
    switch (file.status) {
        case SettingsFileStatus::Missing:
            reason = "no backup";
            return BackupResult::Absent;
        case SettingsFileStatus::ReadFailed:
            // The backup may be the only good copy left: keep it and write nothing.
            reason = "its backup cannot be read now (" + file.reason + ")";
            _savesHeld = true;
            return BackupResult::Held;
        // These results do not hold saves, unlike a read failure: the store starts from defaults
        // and later changes can be saved.
        case SettingsFileStatus::Link:
        case SettingsFileStatus::NotAFile:
            reason = "the backup is " + file.reason;
            return BackupResult::Unusable;
        case SettingsFileStatus::Read:
            break;
    }
    std::string why;
    if (!readSettings(file.text, entriesToChange(), why)) {
        reason = "the backup is unreadable too (" + why + ")";
        return BackupResult::Unusable;
    }
    return BackupResult::Loaded;
}

// After a flush the writer shares the map, so the first change copies it and later ones edit that
// copy in place until the next flush. Iterators taken from `_entries` before this call may belong
// to the old map and must not be used for the change.
SettingEntries& UserDefault::entriesToChange() {
    // The writer may still be reading the snapshot it was handed: change a copy then. A
    // count of one means nobody else holds it (only this thread hands it out); the fence
    // orders the writer's last reads, released with its reference, before our writes.
    if (_entries.use_count() > 1)
        _entries = std::make_shared<SettingEntries>(*_entries);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *_entries;
}

// The writer's messages are collected here and logged on the calling thread. Passing them through
// "%s" keeps a percent sign in a path from being read as a format.
void UserDefault::logWriterReports() {
    if (!_writer) return;
    for (const auto& report : _writer->takeReports())
        logMessage(report.level, kTag, "%s", report.message.c_str());
}

template <typename T>
T UserDefault::get(const std::string& key, T defaultValue) {
    ensureLoaded();
    const auto found = _entries->find(key);
    if (found == _entries->end()) return defaultValue;
    // The kinds must match exactly, with no conversion between numbers: after storing the int 3,
    // getFloatForKey with the default 0.5 returns 0.5.
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;  // stored as another kind: the default
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    return get(key, defaultValue);
}
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    return get(key, defaultValue);
}
float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return get(key, defaultValue);
}
double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    return get(key, defaultValue);
}
std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    return get(key, defaultValue);
}

void UserDefault::store(const std::string& key, SettingValue value) {
    ensureLoaded();
    if (key.empty() || !acceptableText(key)) {
        QV_LOGE(kTag, "refusing a value for an empty key or a key with a NUL byte");
        return;
    }
    const auto found = _entries->find(key);
    // Storing an equal value leaves the store clean and avoids both a copy and a save. The kind is
    // part of the comparison, so the double 1.0 replaces the int 1.
    if (found != _entries->end() && found->second == value) return;
    entriesToChange()[key] = std::move(value);
    _dirty = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    store(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    store(key, value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    // A NaN never equals itself, so store() would take it for a change each time it is set.
    if (!std::isfinite(value)) {
        QV_LOGE(kTag, "%s: refusing a float that is not finite", key.c_str());
        return;
    }
    store(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    if (!std::isfinite(value)) {
        QV_LOGE(kTag, "%s: refusing a double that is not finite", key.c_str());
        return;
    }
    store(key, value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    // Only the value is checked here; store() checks the key.
    if (!acceptableText(value)) {
        QV_LOGE(kTag, "%s: refusing a string with a NUL byte", key.c_str());
        return;
    }
    store(key, value);
}

bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    // True for a value of any kind, so a getter for another kind can still return its default.
    return _entries->count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // Deleting an absent key must not mark the store dirty, or the next flush would save for
    // nothing.
    if (_entries->count(key) == 0) return;
    entriesToChange().erase(key);
    _dirty = true;
}

// True means that nothing is left to hand over, not that the data is on disk; waitForPendingSave()
// reports that.
bool UserDefault::flush() {
    ensureLoaded();
    logWriterReports();
    if (_filePath.empty()) {
        if (!_dirty) return true;
        QV_LOGE(kTag, "no writable folder: settings are not saved");
        return false;
    }
    // While saves are held, this succeeds only when there is no change to lose. `_dirty` stays
    // set, so each later flush reports false too.
    if (_savesHeld) return !_dirty;
    // A failed save is submitted again even when nothing has changed since, because `_dirty` was
    // cleared when it was handed over.
    if (!_dirty && !(_writer && _writer->lastSaveFailed())) return true;
    if (!_writer) _writer = std::make_unique<SettingsWriter>(_filePath);
    // Passes the shared pointer, not a copy of the map; entriesToChange() makes the copy if a
    // change comes while the writer still holds it.
    _writer->submit(_entries);
    _dirty = false;
    return true;
}

// Does not submit anything itself. After a flush followed by another change it returns false even
// if the flushed save succeeded, since that change is still unsaved. With no writer and no changes
// it returns true at once.
bool UserDefault::waitForPendingSave() {
    const bool written = !_writer || _writer->waitUntilWritten();
    logWriterReports();
    return written && !_dirty;
}

}  // namespace engine
