// moves.h: key handling, moving and turning the current piece.
#pragma once

#include <cstdint>

namespace game {

// Virtual-key codes the rules act on. A key event may carry any code, so these are constants of
// the code's own type, not an enumeration of the codes there are.
constexpr std::uint16_t KeyEnter = 13;
constexpr std::uint16_t KeySpace = 32;
constexpr std::uint16_t KeyLeft = 37;
constexpr std::uint16_t KeyUp = 38;
constexpr std::uint16_t KeyRight = 39;
constexpr std::uint16_t KeyDown = 40;

// One key-down event of the main window; ignored unless a game is running.
void HandleGameKey(std::uint16_t key);
// The codes HandleGameKey acts on while a game runs; every other code does nothing there.
bool IsGameKey(std::uint16_t key);
void MovePiece(int dx, int dy);
void RotatePiece();
// Quarter turns with no fit test and no repaint; each undoes the other.
void TurnPieceClockwise();
void TurnPieceCounterclockwise();

}  // namespace game
