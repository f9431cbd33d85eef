// newgame.h: dealing a new game and changing the difficulty.
#pragma once

namespace game {

enum class Difficulty { Easy, Normal, Hard };

inline constexpr const char* AbandonQuestion = "Вы хотите прервать текущую игру?";

constexpr int PieceSizeOf(Difficulty d) { return 4 + static_cast<int>(d); }

void StartNewGame();
void SetDifficulty(Difficulty d);

}  // namespace game
