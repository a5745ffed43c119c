#pragma once
// A recording of a run: the seed of its random draws, the frame size its touches were made
// on, every touch as "<frame> <down|move|up|cancel> <x> <y>" (frames counted from start-up,
// the first is 0; positions in frame pixels, y down) and how many frames it ran. Replaying
// it with the same seed and a fixed 1/60 s frame gives the same run.
//
//   # quindlevarsol recording
//   seed 1
//   size 1136 640
//   212 down 498.5 377.25
//   212 move 640.125 391
//   212 up 640.125 391
//   end 12000
//
// Lines starting with '#' and blank lines are skipped. `seed` comes once, before the first
// touch; `size` at most once, also before; `end` is the last line. Frames never go back.
// Positions are written with nine significant digits, which gives back the same float.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace autoplay {

enum class TouchVerb { Down, Move, Up, Cancel };

struct RecordedTouch {
    long long frame = 0;
    TouchVerb verb = TouchVerb::Down;
    float x = 0.0f, y = 0.0f;  ///< frame pixels, y down from the top

    bool operator==(const RecordedTouch&) const = default;
};

struct Recording {
    uint64_t seed = 0;
    int width = 0, height = 0;  ///< 0: no size line
    std::vector<RecordedTouch> touches;
    long long endFrame = -1;  ///< frames the run lasted; -1 when not recorded
};

struct RecordingParse {
    std::optional<Recording> recording;
    std::string error;  ///< "<name>: line <n>: <what is wrong>" when refused
};

/// Reads a recording from `text`; `name` is used in the error.
RecordingParse parseRecording(std::string_view text, const std::string& name);
/// Reads the file at `path`.
RecordingParse readRecording(const std::string& path);

/// The word of a verb in a recording.
const char* verbName(TouchVerb verb);

/// Writes a recording as the run goes, one line at a time (a run that crashes keeps what
/// came before).
class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    /// Creates `path` and writes the seed. False with `error` set when the file cannot be
    /// created.
    bool open(const std::string& path, uint64_t seed, std::string& error);
    bool isOpen() const { return _file != nullptr; }
    /// The frame size in pixels; once, before the first touch.
    void writeSize(int width, int height);
    void write(const RecordedTouch& touch);
    /// Writes the end line and closes; false when anything could not be written.
    bool finish(long long frames);

private:
    std::FILE* _file = nullptr;
};

}  // namespace autoplay
