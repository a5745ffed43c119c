// Linked into every game test program (as a source, so the linker cannot drop it): before
// any test runs, the writable folder is pointed at a fresh folder in the temporary
// directory, removed again at exit. A test that reaches the settings store without a
// SettingsSandbox (a singleton's first use, a filtered or shuffled run) then reads and
// writes only there, never the user's real data folder.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ScratchDataDir {
public:
    ScratchDataDir() {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        std::string pattern = (temp / "qv-game-tests-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            // Going on would let the tests fall back to the user's folder.
            std::fprintf(stderr, "game tests: cannot create a scratch data folder from %s\n",
                         pattern.c_str());
            std::abort();
        }
        _dir = pattern;
        setenv("QUINDLEVARSOL_DATA_DIR", _dir.c_str(), 1);
    }
    ~ScratchDataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

private:
    std::string _dir;
};

const ScratchDataDir scratchDataDir;

}  // namespace
