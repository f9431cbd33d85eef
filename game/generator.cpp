// generator.cpp: a 64-bit linear congruential generator and the polyomino grower.
#include "game/generator.h"

#include "game/playfield.h"

namespace game {

namespace {

constexpr std::uint64_t Multiplier = (std::uint64_t{346} << 32) + 20021;
std::uint64_t state = 0;

// Bits 32..62 of the advanced state.
std::int32_t Draw() {
    state = state * Multiplier + 1;
    return static_cast<std::int32_t>((state >> 32) & 0x7fffffffu);
}

constexpr int GridSize = 13;
constexpr int GridCentre = 6;
// The piece grows at most five cells from the centre, so the scan keeps a one-cell margin.
constexpr int ScanFirst = 1;
constexpr int ScanLast = 11;
constexpr int CandidateRoom = 144;

}  // namespace

void SeedRandom(std::uint32_t seed) { state = seed; }

int RandomBelow(int n) {
    if (n == 0) return 0;
    return Draw() % n;
}

std::uint64_t RandomState() { return state; }

void GeneratePiece() {
    std::int32_t grid[GridSize][GridSize] = {};
    grid[GridCentre][GridCentre] = 1;

    for (int count = 1; count < GameState.PieceSize; ++count) {
        int candidateX[CandidateRoom];
        int candidateY[CandidateRoom];
        int candidates = 0;
        for (int x = ScanFirst; x <= ScanLast; ++x)
            for (int y = ScanFirst; y <= ScanLast; ++y)
                if (grid[x][y] == 0 &&
                    (grid[x - 1][y] == 1 || grid[x + 1][y] == 1 || grid[x][y - 1] == 1 || grid[x][y + 1] == 1)) {
                    candidateX[candidates] = x;
                    candidateY[candidates] = y;
                    ++candidates;
                }
        const int k = RandomBelow(candidates);
        grid[candidateX[k]][candidateY[k]] = 1;
    }

    int minX = GridSize, minY = GridSize, maxX = 0, maxY = 0;
    for (int x = ScanFirst; x <= ScanLast; ++x)
        for (int y = ScanFirst; y <= ScanLast; ++y)
            if (grid[x][y] == 1) {
                if (x < minX) minX = x;
                if (x > maxX) maxX = x;
                if (y < minY) minY = y;
                if (y > maxY) maxY = y;
            }

    NextPieceState& next = NextPiece;
    next.width = maxX - minX + 1;
    next.height = maxY - minY + 1;
    next.offX = (FrameSize - next.width) / 2;
    next.offY = (FrameSize - next.height) / 2;
    for (auto& column : next.frame)
        for (auto& cell : column) cell = 0;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) next.frame[x - minX + next.offX][y - minY + next.offY] = grid[x][y];
    next.colour = RandomBelow(9) + 1;
}

}  // namespace game
