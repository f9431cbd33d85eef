// newgame.h: dealing a new game and changing the difficulty.
#pragma once

#include "game/difficulty.h"

namespace game {

void StartNewGame();
void SetDifficulty(Difficulty d);

}  // namespace game
