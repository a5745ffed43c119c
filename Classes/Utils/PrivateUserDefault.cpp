/*
 * Wraps the settings store in overloads chosen by the type of the value or default, so that type
 * decides which kind of entry is read or written. The typed accessors use the key exactly as
 * given; callers that want the product prefix build the name with getKeyName first. The play count
 * and best-score accessors at the end combine both steps.
 */
#include "Utils/PrivateUserDefault.h"

#include <cstdint>

#include "Utils/IntFormat.h"
#include "engine/io/UserDefault.h"

namespace {

engine::UserDefault& store() {
    return *engine::UserDefault::getInstance();
}

/// The low 32 bits as a signed 32-bit value (C++20 conversions wrap).
int low32(long long value) {
    // Going through the unsigned type drops the high bits: 4294967301, which is 2^32 + 5, becomes
    // 5.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

std::string PrivateUserDefault::getKeyName(const std::string& name) {
    return std::string(kKeyPrefix) + "_" + name;
}

std::string PrivateUserDefault::getKeyName(const std::string& format, int n) {
    return getKeyName(formatWithInt(format, n));
}

bool PrivateUserDefault::getValue(const std::string& key, bool defaultValue) {
    return store().getBoolForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, bool value) {
    store().setBoolForKey(key, value);
    store().flush();
}

int PrivateUserDefault::getValue(const std::string& key, int defaultValue) {
    return store().getIntegerForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

long long PrivateUserDefault::getValue(const std::string& key, long long defaultValue) {
    // The default is narrowed as well, so one outside the 32-bit range comes back changed, just as
    // a stored value would.
    return store().getIntegerForKey(key, low32(defaultValue));
}

void PrivateUserDefault::setValue(const std::string& key, long long value) {
    store().setIntegerForKey(key, low32(value));
    store().flush();
}

float PrivateUserDefault::getValue(const std::string& key, float defaultValue) {
    return store().getFloatForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, float value) {
    store().setFloatForKey(key, value);
    store().flush();
}

std::string PrivateUserDefault::getValue(const std::string& key, const std::string& defaultValue) {
    return store().getStringForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, const std::string& value) {
    store().setStringForKey(key, value);
    store().flush();
}

std::string PrivateUserDefault::getValue(const std::string& key, const char* defaultValue) {
    // The explicit std::string selects the string overload; passing the pointer on would call this
    // function again without end. A null default reads as an empty string.
    return getValue(key, std::string(defaultValue ? defaultValue : ""));
}

void PrivateUserDefault::setValue(const std::string& key, const char* value) {
    // Null is stored as an empty string, and the conversion again avoids a call to itself.
    setValue(key, std::string(value ? value : ""));
}

int PrivateUserDefault::getPlayCount() {
    return getValue(getKeyName(kPlayCount), 0);
}

void PrivateUserDefault::setPlayCount(int count) {
    setValue(getKeyName(kPlayCount), count);
}

long long PrivateUserDefault::getNormalBestScore(int rank) {
    // Rank 1 reads "Quindlevarsol_BestScore_Point_1". The rank is not checked, so another number
    // simply names another key. 0LL selects the 64-bit overload to match the setter.
    return getValue(getKeyName(kNormalBestScore, rank), 0LL);
}

void PrivateUserDefault::setNormalBestScore(int rank, long long score) {
    setValue(getKeyName(kNormalBestScore, rank), score);
}

long long PrivateUserDefault::getPremiumBestScore(int rank) {
    return getValue(getKeyName(kPremiumBestScore, rank), 0LL);
}

void PrivateUserDefault::setPremiumBestScore(int rank, long long score) {
    // The score is a long long, so this takes the overload that keeps only the low 32 bits.
    setValue(getKeyName(kPremiumBestScore, rank), score);
}
