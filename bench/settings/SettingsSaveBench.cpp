// What a coin's save costs: on the frame (set a value, flush: the values handed to the
// writer thread) and on the writer thread (one durable save with its backup, under the
// lock). On the frame, twice: with the writer idle, as it is for nearly every coin (a save
// takes milliseconds, coins come far apart), and with every save arriving while the
// writer is still busy with the one before.
// The store holds what the game keeps: scores, counters, flags and a dozen balls.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/io/UserDefault.h"

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-settings-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::string file() const { return _path + "/UserDefault.xml"; }

private:
    std::string _path;
};

// A store in a folder of its own, holding what the game keeps.
struct GameStore {
    GameStore() { fillLikeTheGame(store); }
    static void fillLikeTheGame(engine::UserDefault& store);

    ScratchFolder folder;
    engine::UserDefault store{folder.file()};
    int coins = 0;
};

void GameStore::fillLikeTheGame(engine::UserDefault& store) {
    for (int rank = 1; rank <= 3; ++rank) {
        store.setIntegerForKey("Quindlevarsol_BestScore_Point_" + std::to_string(rank),
                               1200 * rank);
        store.setIntegerForKey("Quindlevarsol_BestScore_Premium_Point_" + std::to_string(rank), 0);
    }
    for (int ball = 2; ball <= 12; ++ball)
        store.setBoolForKey("is_unlock_character_" + std::to_string(ball), ball % 3 == 0);
    for (const char* flag : {"isPause", "isEnding", "sound_state", "music_state"})
        store.setBoolForKey(flag, false);
    store.setIntegerForKey("Quindlevarsol_playCount", 41);
    store.setIntegerForKey("countTitle", 3);
    store.setIntegerForKey("current_character", 4);
}

// The frame's part of a coin with the writer asleep: the value set, the hand-over and the
// wake.
void BM_CoinSaveWriterIdle(benchmark::State& state) {
    GameStore game;
    for (auto _ : state) {
        game.store.waitForPendingSave();
        // Time for the writer to go back to sleep, as it has between two coins.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = std::chrono::steady_clock::now();
        game.store.setIntegerForKey("total_quindlevarsol_coins", ++game.coins);
        benchmark::DoNotOptimize(game.store.flush());
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(taken.count());
    }
    game.store.waitForPendingSave();
}
BENCHMARK(BM_CoinSaveWriterIdle)->UseManualTime();

// The frame's part of a coin while the writer is busy: the value set and the hand-over.
void BM_CoinSaveOnTheFrame(benchmark::State& state) {
    GameStore game;
    for (auto _ : state) {
        game.store.setIntegerForKey("total_quindlevarsol_coins", ++game.coins);
        benchmark::DoNotOptimize(game.store.flush());
    }
    game.store.waitForPendingSave();
}
BENCHMARK(BM_CoinSaveOnTheFrame);

// The writer's part: one save with every step (temporary, fsync, backup, rename, folder).
void BM_DurableSaveOnTheWriter(benchmark::State& state) {
    GameStore game;
    for (auto _ : state) {
        game.store.setIntegerForKey("total_quindlevarsol_coins", ++game.coins);
        game.store.flush();
        benchmark::DoNotOptimize(game.store.waitForPendingSave());
    }
}
BENCHMARK(BM_DurableSaveOnTheWriter)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
