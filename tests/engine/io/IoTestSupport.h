#pragma once
// Helpers shared by the io tests: a temporary folder, file writing, a log capture and a
// child process.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "tests/support/FileText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace engine {
// Readable Values in failure messages.
inline void PrintTo(const Value& value, std::ostream* out) {
    switch (value.getType()) {
        case Value::Type::Null:
            *out << "null";
            break;
        case Value::Type::Bool:
            *out << "bool " << (value.asBool() ? "true" : "false");
            break;
        case Value::Type::Int:
            *out << "int " << value.asInt();
            break;
        case Value::Type::Double:
            *out << "double " << value.asString();
            break;
        case Value::Type::String:
            *out << "string \"" << value.asString() << "\"";
            break;
        case Value::Type::Vector:
            *out << "vector of " << value.asValueVector().size();
            break;
        case Value::Type::Map:
            *out << "map of " << value.asValueMap().size();
            break;
    }
}
}  // namespace engine

namespace iotest {

using qvtest::TempDir;

/// Names in `folder` that start with `prefix`.
inline std::vector<std::string> filesStartingWith(const std::string& folder,
                                                  const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

/// Runs `body` in a forked child process whose log lines go nowhere; returns its wait
/// status. The child ends with `body`'s result as its exit code and runs no test teardown.
inline int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (child == 0) {
        engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

using qvtest::readFile;

/// Sets or unsets an environment variable and restores the old value at scope exit.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _hadOld = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_hadOld)
            ::setenv(_name.c_str(), _old.c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::string _old;
    bool _hadOld = false;
};

}  // namespace iotest
