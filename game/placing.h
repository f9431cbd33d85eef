// placing.h: settling the current piece, removing full rows, scoring and game over.
#pragma once

namespace game {

void PlacePiece();
// Removes every full row from the bottom up, scores them, returns how many went.
int RemoveFullRows();

}  // namespace game
