// difficulty.h: the difficulty and its two other forms, the piece size and the records table's level.
#pragma once

namespace game {

enum class Difficulty { Easy, Normal, Hard };

// Cells in every piece: Easy 4, Normal 5, Hard 6.
constexpr int PieceSizeOf(Difficulty d) { return 4 + static_cast<int>(d); }
// The other way round, for a piece size of 4, 5 or 6.
constexpr Difficulty DifficultyOfPieceSize(int pieceSize) { return static_cast<Difficulty>(pieceSize - 4); }
// The records table that keeps a difficulty's results: 0 Easy, 1 Normal, 2 Hard.
constexpr int TableLevelOf(Difficulty d) { return static_cast<int>(d); }

}  // namespace game
