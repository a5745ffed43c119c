// What a coin's save costs: on the frame (set a value, flush: a copy handed to the writer
// thread) and on the writer thread (one durable save with its backup, under the lock).
// The store holds what the game keeps: scores, counters, flags and a dozen balls.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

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

// The frame's part of a coin: the value set and the copy handed over.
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
