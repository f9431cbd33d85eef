// game_bench.cpp: the cost of the rules on the key path, with a host that does nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/rules.h"
#include "tests/support/null_host.h"

using namespace game;

namespace {

class BenchHost final : public rules_testing::NullHost {};

BenchHost host;

// The whole rules state, so that a settle can be replayed from the same position.
struct Position {
    CellColour well[WellColumns][WellRows];
    CurrentPieceState current;
    NextPieceState next;
    GameStateValues state;

    void Save() {
        std::memcpy(well, Well, sizeof well);
        current = CurrentPiece;
        next = NextPiece;
        state = GameState;
    }
    void Restore() const {
        std::memcpy(Well, well, sizeof well);
        CurrentPiece = current;
        NextPiece = next;
        GameState = state;
    }
};

void Deal(int pieceSize) {
    InstallHost(host);
    GameState = {};
    BeginSession(2024, DifficultyOfPieceSize(pieceSize));
    StartNewGame();
}

void PlaceVerticalBar(int x, int y, int length) {
    std::memset(CurrentPiece.shape, 0, sizeof CurrentPiece.shape);
    for (int j = 0; j < length; ++j) CurrentPiece.shape[0][j] = 1;
    CurrentPiece.width = 1;
    CurrentPiece.height = length;
    CurrentPiece.x = x;
    CurrentPiece.y = y;
    CurrentPiece.colour = 2;
}

void KeyMove(benchmark::State& s) {
    Deal(5);
    MovePiece(0, 8);
    std::uint64_t i = 0;
    for (auto _ : s) HandleGameKey(++i & 1 ? KeyLeft : KeyRight);
}
BENCHMARK(KeyMove);

void KeyRotate(benchmark::State& s) {
    Deal(5);
    MovePiece(0, 8);
    for (auto _ : s) HandleGameKey(KeySpace);
}
BENCHMARK(KeyRotate);

// The replayed position is restored inside the loop; RestorePosition shows what that costs alone.
void RestorePosition(benchmark::State& s) {
    Deal(4);
    Position p;
    p.Save();
    for (auto _ : s) {
        p.Restore();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RestorePosition);

// Enter on a vertical four-bar in column 0, replayed from the same position every time.
void ReplaySettle(benchmark::State& s, int expectedRows) {
    PlaceVerticalBar(0, 16, 4);
    Position p;
    p.Save();
    for (auto _ : s) {
        p.Restore();
        HandleGameKey(KeyEnter);
    }
    if (GameState.Lines != expectedRows) s.SkipWithError("unexpected number of rows removed");
}

void KeySettleNoRows(benchmark::State& s) {
    Deal(4);
    ReplaySettle(s, 0);
}
BENCHMARK(KeySettleNoRows);

void KeySettleFourRows(benchmark::State& s) {
    Deal(4);
    for (int x = 1; x < WellColumns; ++x)
        for (int y = 16; y < WellRows; ++y) Well[x][y] = 3;
    ReplaySettle(s, 4);
}
BENCHMARK(KeySettleFourRows);

void GeneratePieceOfSize(benchmark::State& s) {
    Deal(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        GeneratePiece();
        benchmark::DoNotOptimize(NextPiece);
    }
}
BENCHMARK(GeneratePieceOfSize)->Arg(4)->Arg(5)->Arg(6);

}  // namespace

BENCHMARK_MAIN();
