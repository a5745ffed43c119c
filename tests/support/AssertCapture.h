#pragma once
// Records broken QV_ASSERTs for the length of a test scope instead of aborting, so a test
// can show that a caller's mistake is caught and that the engine still recovers from it.

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace qvtest {

class AssertCapture {
public:
    AssertCapture() {
        engine::setAssertHandler([this](const char*, const char*, int, const char* message) {
            _messages.emplace_back(message);
        });
    }
    ~AssertCapture() { engine::setAssertHandler({}); }
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    /// The message of each broken assert, in order.
    const std::vector<std::string>& messages() const { return _messages; }
    size_t count() const { return _messages.size(); }

private:
    std::vector<std::string> _messages;
};

}  // namespace qvtest
