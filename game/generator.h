// generator.h: the game's 64-bit random generator and the random polyomino grower.
#pragma once

#include <cstdint>

namespace game {

void SeedRandom(std::uint32_t seed);
// 0..n-1; draws nothing and returns 0 when n is 0.
int RandomBelow(int n);
// The raw generator state, for tests that check what was drawn.
std::uint64_t RandomState();

// Replaces NextPiece with a fresh random piece of GameState.PieceSize cells.
void GeneratePiece();

}  // namespace game
