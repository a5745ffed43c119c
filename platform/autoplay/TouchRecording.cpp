/*
 * Turns the text form of a recording into a Recording and back. readRecording loads the whole file
 * and hands it to parseRecording, which takes one line at a time and gives up at the first bad
 * one, naming its number. The writer puts lines into the file in the order of the calls and checks
 * no order itself, so the caller must open, write the size before the touches and finish last for
 * the result to parse again. verbOf and verbName hold the same four words and must stay in step.
 */
#include "platform/autoplay/TouchRecording.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace autoplay {
namespace {

// Both limits are themselves allowed; the refusal text in parseRecording spells the two numbers
// out again, so change them together.
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 8192;

// Splits at spaces, tabs and carriage returns, so lines with Windows endings read the same. The
// words are views into the caller's text and must not outlive it. A blank line gives an empty
// list, and no word is empty.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds if the number takes up the whole word: "12x" stops at x and fails. from_chars skips no
// blanks, takes no plus sign, refuses a minus for an unsigned type and reports overflow, so a seed
// of -1 is refused.
template <class Number>
bool readNumber(std::string_view word, Number& value) {
    const char* end = word.data() + word.size();
    auto [ptr, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && ptr == end;
}

std::optional<TouchVerb> verbOf(std::string_view word) {
    if (word == "down") return TouchVerb::Down;
    if (word == "move") return TouchVerb::Move;
    if (word == "up") return TouchVerb::Up;
    if (word == "cancel") return TouchVerb::Cancel;
    return std::nullopt;
}

}  // namespace

const char* verbName(TouchVerb verb) {
    switch (verb) {
        case TouchVerb::Down:
            return "down";
        case TouchVerb::Move:
            return "move";
        case TouchVerb::Up:
            return "up";
        case TouchVerb::Cancel:
            return "cancel";
    }
    return "?";
}

RecordingParse parseRecording(std::string_view text, const std::string& name) {
    Recording recording;
    bool haveSeed = false, haveSize = false, ended = false;
    int lineNumber = 0;
    auto refuse = [&](const std::string& what) {
        return RecordingParse{std::nullopt,
                              name + ": line " + std::to_string(lineNumber) + ": " + what};
    };
    size_t at = 0;
    // The position may equal the length, so empty text still counts as one line; the last line
    // sets it one past the length, which ends the loop.
    while (at <= text.size()) {
        const size_t newline = text.find('\n', at);
        const std::string_view line = text.substr(
            at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        at = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = wordsOf(line);
        // Skipped before the test for a closed recording, so blank lines and remarks may still
        // follow the end line.
        if (words.empty() || words[0].front() == '#') continue;
        if (ended) return refuse("nothing may follow the end line");
        const std::string_view head = words[0];

        if (head == "seed") {
            if (haveSeed) return refuse("a second seed line");
            if (words.size() != 2 || !readNumber(words[1], recording.seed))
                return refuse("the seed must be one whole number from 0 to 18446744073709551615");
            if (!recording.touches.empty()) return refuse("the seed must come before the touches");
            haveSeed = true;
        } else if (head == "size") {
            if (haveSize) return refuse("a second size line");
            if (words.size() != 3 || !readNumber(words[1], recording.width) ||
                !readNumber(words[2], recording.height) || recording.width < kSmallestSide ||
                recording.height < kSmallestSide || recording.width > kLargestSide ||
                recording.height > kLargestSide)
                return refuse("the size must be a width and a height in pixels, each 16 to 8192");
            if (!recording.touches.empty()) return refuse("the size must come before the touches");
            haveSize = true;
        } else if (head == "end") {
            long long frames = 0;
            if (words.size() != 2 || !readNumber(words[1], frames) || frames < 0)
                return refuse("the end line needs the number of frames the run lasted");
            // Frames count from 0, so a run with its last touch at frame 212 has lasted at least
            // 213 frames; an end of 212 is refused.
            if (!recording.touches.empty() && frames <= recording.touches.back().frame)
                return refuse("the run ends at frame " + std::to_string(frames) +
                              ", before its last touch");
            recording.endFrame = frames;
            ended = true;
        } else {
            RecordedTouch touch;
            if (!readNumber(head, touch.frame) || touch.frame < 0)
                return refuse("\"" + std::string(head) +
                              "\" is neither seed, size, end nor a frame number");
            if (words.size() != 4)
                return refuse("a touch is <frame> <down|move|up|cancel> <x> <y>");
            const std::optional<TouchVerb> verb = verbOf(words[1]);
            if (!verb)
                return refuse("unknown verb \"" + std::string(words[1]) +
                              "\" (down, move, up or cancel)");
            touch.verb = *verb;
            // from_chars also reads inf and nan, which the finite test turns away.
            if (!readNumber(words[2], touch.x) || !readNumber(words[3], touch.y) ||
                !std::isfinite(touch.x) || !std::isfinite(touch.y))
                return refuse("the position must be two finite numbers (pixels)");
            if (!haveSeed) return refuse("a touch before the seed line");
            // An equal frame passes: a down, a move and an up may share one frame.
            if (!recording.touches.empty() && touch.frame < recording.touches.back().frame)
                return refuse("frame " + std::to_string(touch.frame) + " comes after frame " +
                              std::to_string(recording.touches.back().frame));
            recording.touches.push_back(touch);
        }
    }
    if (!haveSeed) {
        // A final newline makes the loop count one more, empty line, so the report steps back by
        // one; the lower bound covers empty text, where the count is 1 and would become 0.
        lineNumber = std::max(lineNumber - 1, 1);
        return refuse("the recording ended without a seed line");
    }
    return {recording, ""};
}

RecordingParse readRecording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {std::nullopt, path + ": cannot be read"};
    return parseRecording(text.str(), path);
}

RecordingWriter::~RecordingWriter() {
    if (_file) std::fclose(_file);
}

bool RecordingWriter::open(const std::string& path, uint64_t seed, std::string& error) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = path + ": cannot be created";
        return false;
    }
    // Line by line, so that a run that ends badly leaves everything up to its last touch.
    std::setvbuf(_file, nullptr, _IOLBF, 0);
    std::fprintf(_file, "# quindlevarsol recording: <frame> <down|move|up|cancel> <x> <y>\n");
    std::fprintf(_file, "seed %llu\n", static_cast<unsigned long long>(seed));
    return true;
}

void RecordingWriter::writeSize(int width, int height) {
    if (_file) std::fprintf(_file, "size %d %d\n", width, height);
}

void RecordingWriter::write(const RecordedTouch& touch) {
    if (!_file) return;
    std::fprintf(_file, "%lld %s %.9g %.9g\n", touch.frame, verbName(touch.verb),
                 static_cast<double>(touch.x), static_cast<double>(touch.y));
}

bool RecordingWriter::finish(long long frames) {
    if (!_file) return true;
    std::fprintf(_file, "end %lld\n", frames);
    // The error flag stays set from an earlier failed write, so one test here covers the size and
    // touch lines too. Closing is tested as well because it writes out what is still buffered.
    const bool failed = std::ferror(_file) != 0;
    const bool closed = std::fclose(_file) == 0;
    // Cleared so that the destructor does not close the file twice and later writes do nothing.
    _file = nullptr;
    return !failed && closed;
}

}  // namespace autoplay
