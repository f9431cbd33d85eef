// placing.h: settling the current piece, removing full rows, scoring and game over.
#pragma once

namespace game {

// Sound cues the rules ask for.
enum SoundCue : int {
    CueRowsRemoved = 2,
    CuePieceSettled = 3,
    CueRecords = 4,  // asked by the records windows, not by the rules
    CueGameOver = 5,
};

inline constexpr const char* GameOverNotice = "Игра окончена.";

void PlacePiece();
// Removes every full row from the bottom up, scores them, returns how many went.
int RemoveFullRows();

}  // namespace game
