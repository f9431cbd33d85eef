// moves.cpp: the key table, moves and quarter turns of the current piece.
#include "game/moves.h"

#include "game/host.h"
#include "game/placing.h"
#include "game/playfield.h"

namespace game {

void HandleGameKey(std::uint16_t key) {
    if (!GameState.Running) return;
    switch (key) {
    case KeyLeft: MovePiece(-1, 0); break;
    case KeyRight: MovePiece(+1, 0); break;
    case KeyDown: MovePiece(0, +1); break;
    case KeyUp: MovePiece(0, -1); break;
    case KeySpace: RotatePiece(); break;
    case KeyEnter: PlacePiece(); break;
    default: break;
    }
}

bool IsGameKey(std::uint16_t key) {
    switch (key) {
    case KeyLeft:
    case KeyRight:
    case KeyDown:
    case KeyUp:
    case KeySpace:
    case KeyEnter: return true;
    default: return false;
    }
}

void MovePiece(int dx, int dy) {
    if (!PieceFits(CurrentPiece.x + dx, CurrentPiece.y + dy)) return;
    Host& host = CurrentHost();
    host.ErasePiece();
    CurrentPiece.x += dx;
    CurrentPiece.y += dy;
    host.PaintPiece();
}

namespace {

// The turned copy T is H columns by W rows; the shift must truncate toward zero
// (C++ '/' does) so that a clockwise turn and a counter-clockwise one cancel exactly.
void FinishTurn(const PieceShape& turned) {
    CurrentPieceState& p = CurrentPiece;
    const int w = p.width;
    const int h = p.height;
    p.x += (w - h) / 2;
    p.y += (h - w) / 2;
    p.width = h;
    p.height = w;
    for (auto& column : p.shape)
        for (auto& cell : column) cell = 0;
    for (int a = 0; a < p.width; ++a)
        for (int b = 0; b < p.height; ++b) p.shape[a][b] = turned[a][b];
}

}  // namespace

void TurnPieceClockwise() {
    const CurrentPieceState& p = CurrentPiece;
    PieceShape turned = {};
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j) turned[j][i] = p.shape[i][p.height - 1 - j];
    FinishTurn(turned);
}

void TurnPieceCounterclockwise() {
    const CurrentPieceState& p = CurrentPiece;
    PieceShape turned = {};
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j) turned[j][i] = p.shape[p.width - 1 - i][j];
    FinishTurn(turned);
}

void RotatePiece() {
    TurnPieceClockwise();
    if (PieceFits(CurrentPiece.x, CurrentPiece.y)) {
        // Erase needs the old shape at the old place, so step back for it.
        Host& host = CurrentHost();
        TurnPieceCounterclockwise();
        host.ErasePiece();
        TurnPieceClockwise();
        host.PaintPiece();
    } else {
        TurnPieceCounterclockwise();
    }
}

}  // namespace game
