// moves.h: key handling, moving and turning the current piece.
#pragma once

#include <cstdint>

namespace game {

// Virtual-key codes the rules act on.
enum GameKey : std::uint16_t {
    KeyEnter = 13,
    KeySpace = 32,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
};

// One key-down event of the main window; ignored unless a game is running.
void HandleGameKey(std::uint16_t key);
void MovePiece(int dx, int dy);
void RotatePiece();
// Quarter turns with no fit test and no repaint; each undoes the other.
void TurnPieceClockwise();
void TurnPieceCounterclockwise();

}  // namespace game
