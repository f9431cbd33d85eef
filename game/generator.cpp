// generator.cpp: a 64-bit linear congruential generator and the polyomino grower.
#include "game/generator.h"

#include <bit>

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
// The piece grows at most five cells from the centre, so rows and columns 1..11 hold every candidate.
constexpr int ScanFirst = 1;
constexpr int ScanLast = 11;
constexpr std::uint32_t ScanRows = ((1u << (ScanLast + 1)) - 1) & ~((1u << ScanFirst) - 1);

// Index of the k-th set bit (counting from 0) of a mask that has more than k of them.
int NthSetBit(std::uint32_t mask, int k) {
    for (; k > 0; --k) mask &= mask - 1;
    return std::countr_zero(mask);
}

}  // namespace

void SeedRandom(std::uint32_t seed) { state = seed; }

int RandomBelow(int n) {
    if (n == 0) return 0;
    return Draw() % n;
}

std::uint64_t RandomState() { return state; }

// The growth grid is kept as one bit mask of rows per column. The candidates of a step are the free
// cells with an occupied edge neighbour, taken column by column and, within a column, by row: that is
// the ascending order of the columns and of the bits, so the k-th candidate is found by counting bits.
void GeneratePiece() {
    std::uint32_t column[GridSize] = {};
    column[GridCentre] = 1u << GridCentre;
    int minX = GridCentre, maxX = GridCentre;

    for (int count = 1; count < GameState.PieceSize; ++count) {
        std::uint32_t candidates[GridSize] = {};
        int total = 0;
        const int fromX = minX - 1 < ScanFirst ? ScanFirst : minX - 1;
        const int toX = maxX + 1 > ScanLast ? ScanLast : maxX + 1;
        for (int x = fromX; x <= toX; ++x) {
            const std::uint32_t touching = column[x - 1] | column[x + 1] | column[x] << 1 | column[x] >> 1;
            candidates[x] = touching & ~column[x] & ScanRows;
            total += std::popcount(candidates[x]);
        }
        int k = RandomBelow(total);
        int x = fromX;
        while (k >= std::popcount(candidates[x])) k -= std::popcount(candidates[x++]);
        column[x] |= 1u << NthSetBit(candidates[x], k);
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
    }

    std::uint32_t rows = 0;
    for (int x = minX; x <= maxX; ++x) rows |= column[x];
    const int minY = std::countr_zero(rows);
    const int maxY = 31 - std::countl_zero(rows);

    NextPieceState& next = NextPiece;
    next.width = maxX - minX + 1;
    next.height = maxY - minY + 1;
    next.offX = (FrameSize - next.width) / 2;
    next.offY = (FrameSize - next.height) / 2;
    for (auto& frameColumn : next.frame)
        for (auto& cell : frameColumn) cell = 0;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y)
            next.frame[x - minX + next.offX][y - minY + next.offY] = static_cast<std::int32_t>(column[x] >> y & 1u);
    next.colour = RandomBelow(9) + 1;
}

}  // namespace game
