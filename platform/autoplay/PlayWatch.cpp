/*
 * Observes the running play scene after a frame without changing it, and reports it in two ways.
 * The trace writes one line for a frame that has a ball, between an open and a finish that tells
 * whether the writing succeeded. The tally compares each frame with the values it remembers from
 * the last one, so it must be called every frame to catch deaths and coin gains.
 */
#include "platform/autoplay/PlayWatch.h"

#include <algorithm>
#include <cinttypes>

#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/Object/PlayerObject.h"
#include "Utils/GameManager.h"
#include "engine/core/Director.h"

namespace autoplay {

const GameScene* startedRun() {
    const engine::Director* director = engine::Director::peekInstance();
    // The cast gives null both for no scene and for a scene of another kind, so one test covers
    // both.
    const auto* play =
        director ? dynamic_cast<const GameScene*>(director->getRunningScene()) : nullptr;
    return play && play->getIsGameStart() ? play : nullptr;
}

PlayTrace::~PlayTrace() {
    if (_file) std::fclose(_file);
}

bool PlayTrace::open(const std::string& path, std::string& error) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = path + ": cannot be created";
        return false;
    }
    std::fprintf(_file, "%s\n", kHeader);
    return true;
}

void PlayTrace::write(long long frame, const GameScene& play) {
    const GameLayer* field = play.getGameLayer();
    const PlayerObject* ball = field ? field->getPlayer() : nullptr;
    // A frame without a ball leaves no line, so readers should go by the frame column and not by
    // the line count.
    if (!_file || !ball) return;
    const engine::Vec2 p = ball->getPosition();
    const engine::Vec2 v = ball->getspeedP();
    // Nine significant digits give every float back exactly: a trace is compared byte for
    // byte.
    std::fprintf(_file, "%lld,%.9g,%.9g,%.9g,%.9g,%.9g,%d,%" PRId64 ",%d,%d,%d,%d,%d\n", frame,
                 static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(v.x),
                 static_cast<double>(v.y), static_cast<double>(ball->getRotation()),
                 ball->getIsAlive() ? 1 : 0, play.getScore(),
                 GameManager::getInstance()->getTotalCoin(), play.getHeartsLeft(),
                 field->getCurrentCourse(), field->getNextCourse(), field->getLapCount());
}

bool PlayTrace::finish() {
    if (!_file) return true;
    // The error flag must be read before closing, which ends the stream. Closing flushes what is
    // still buffered and can fail by itself, so both results count.
    const bool failed = std::ferror(_file) != 0;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    return !failed && closed;
}

void RunTally::observe() {
    const int bank = GameManager::getInstance()->getTotalCoin();
    // The first look just sets the starting level, and drops are ignored: a bank of 50, 53, 40, 42
    // counts 3 + 2 = 5 coins.
    if (_lastBank >= 0 && bank > _lastBank) _coins += bank - _lastBank;
    _lastBank = bank;

    const engine::Director* director = engine::Director::peekInstance();
    const auto* play =
        director ? dynamic_cast<const GameScene*>(director->getRunningScene()) : nullptr;
    if (!play) {
        // Another screen in between: the next play scene is a new run even if it is made
        // where the last one was.
        _scene = nullptr;
        return;
    }
    if (play != _scene) {
        _scene = play;
        _runCounted = false;
        _ballAlive = true;
        // Banks the finished run's laps before the new run starts at 0: runs of 3 and 5 laps add
        // up to 8.
        _lapsBefore += _runLaps;
        _runLaps = 0;
    }
    if (!play->getIsGameStart()) return;
    if (!_runCounted) {
        _runCounted = true;
        ++_runs;
    }
    _best = std::max(_best, play->getScore());
    const GameLayer* field = play->getGameLayer();
    const PlayerObject* ball = field ? field->getPlayer() : nullptr;
    if (!ball) return;
    _runLaps = std::max(_runLaps, field->getLapCount());
    // Counts the change from alive to lost, so a ball that stays lost over many frames is one
    // death.
    if (_ballAlive && !ball->getIsAlive()) ++_deaths;
    _ballAlive = ball->getIsAlive();
}

std::string RunTally::summary(long long frames) const {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frames=%lld runs=%d best=%" PRId64 " coins=%d deaths=%d laps=%d", frames, _runs,
                  _best, _coins, _deaths, laps());
    return line;
}

}  // namespace autoplay
