#pragma once
// What the drivers watch after each frame: the run in the play scene, written as a trace
// line, and the tally of a session of runs for the bot's summary. Both only read.

#include <cstdint>
#include <cstdio>
#include <string>

class GameScene;

namespace autoplay {

/// The play scene the director shows, once its run has started; else null.
const GameScene* startedRun();

/// One CSV line per frame of play, under the header `kHeader`: the ball in play-field
/// points (speeds in points per second, rotation in degrees), whether it is alive, the
/// score, the coin bank, the hearts left, the course the ball is in, the course to be moved
/// ahead next and the number of courses moved ahead.
class PlayTrace {
public:
    static constexpr const char* kHeader =
        "frame,ball_x,ball_y,speed_x,speed_y,rotation,alive,score,coins,hearts,course,"
        "next_course,lap";

    PlayTrace() = default;
    ~PlayTrace();
    PlayTrace(const PlayTrace&) = delete;
    PlayTrace& operator=(const PlayTrace&) = delete;

    /// Creates `path` with the header; false with `error` set when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return _file != nullptr; }
    void write(long long frame, const GameScene& play);
    /// Closes; false when anything could not be written.
    bool finish();

private:
    std::FILE* _file = nullptr;
};

/// Runs started, the best score, coins gained, balls lost and courses moved ahead (each
/// run's highest lap count, summed), counted from what the frames show.
class RunTally {
public:
    /// Looks at the frame that has just run.
    void observe();
    /// "frames=<n> runs=<r> best=<m> coins=<c> deaths=<d> laps=<l>".
    std::string summary(long long frames) const;

    int runs() const { return _runs; }
    int64_t best() const { return _best; }
    int coins() const { return _coins; }
    int deaths() const { return _deaths; }
    int laps() const { return _lapsBefore + _runLaps; }

private:
    const void* _scene = nullptr;  // identity of the play scene seen last, never followed
    bool _runCounted = false;
    bool _ballAlive = true;
    int _lastBank = -1;
    int _runs = 0;
    int64_t _best = 0;
    int _coins = 0;
    int _deaths = 0;
    int _lapsBefore = 0;  // of the runs before the current one
    int _runLaps = 0;     // highest lap count of the current run
};

}  // namespace autoplay
