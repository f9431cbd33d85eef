// game_bench.cpp: the cost of the rules on the key path, with a host that does nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/rules.h"

using namespace game;

namespace {

class NullHost final : public Host {
public:
    void PaintWell() override {}
    void PaintPiece() override {}
    void ErasePiece() override {}
    void PaintPreview() override {}
    void PaintPoints() override {}
    void PaintLines() override {}
    void PaintBlocks() override {}
    bool AskYesNo(const char*) override { return true; }
    void ShowNotice(const char*) override {}
    void TickDifficulty(Difficulty) override {}
    void PlayCue(int) override {}
    bool TryEnterRecord() override { return false; }
};

NullHost host;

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
    SeedRandom(2024);
    GameState = {};
    GameState.PieceSize = pieceSize;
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

void KeySettleNoRows(benchmark::State& s) {
    Deal(4);
    PlaceVerticalBar(0, 16, 4);
    Position p;
    p.Save();
    for (auto _ : s) {
        p.Restore();
        HandleGameKey(KeyEnter);
    }
    if (GameState.Lines != 0) s.SkipWithError("expected no rows");
}
BENCHMARK(KeySettleNoRows);

void KeySettleFourRows(benchmark::State& s) {
    Deal(4);
    for (int x = 1; x < WellColumns; ++x)
        for (int y = 16; y < WellRows; ++y) Well[x][y] = 3;
    PlaceVerticalBar(0, 16, 4);
    Position p;
    p.Save();
    for (auto _ : s) {
        p.Restore();
        HandleGameKey(KeyEnter);
    }
    if (GameState.Lines != 4) s.SkipWithError("expected four rows");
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
