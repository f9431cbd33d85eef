// newgame.h: dealing a new game and changing the difficulty.
#pragma once

#include "game/difficulty.h"

namespace game {

inline constexpr const char* AbandonQuestion = "Вы хотите прервать текущую игру?";

void StartNewGame();
void SetDifficulty(Difficulty d);

}  // namespace game
