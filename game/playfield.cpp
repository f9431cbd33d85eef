// playfield.cpp: the game state and its four primitives.
#include "game/playfield.h"

namespace game {

CellColour Well[WellColumns][WellRows];
CurrentPieceState CurrentPiece;
NextPieceState NextPiece;
GameStateValues GameState;

void ClearWell() {
    for (auto& column : Well)
        for (CellColour& cell : column) cell = 0;
}

bool PieceFits(int x, int y) {
    const CurrentPieceState& p = CurrentPiece;
    // Bounds come first, so the loop below never indexes outside Well: a box 4 wide passes at x =
    // 9 (9 + 4 = 13) and is refused at x = 10.
    if (x + p.width > WellColumns || y + p.height > WellRows || x < 0 || y < 0) return false;
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            if (p.shape[i][j] != 0 && Well[x + i][y + j] != 0) return false;
    return true;
}

// Tests nothing itself, so the position must already have passed PieceFits. Free cells of the box
// are skipped, which keeps settled colours beneath them.
void SettlePiece() {
    const CurrentPieceState& p = CurrentPiece;
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            if (p.shape[i][j] != 0) Well[p.x + i][p.y + j] = p.colour;
}

// Leaves NextPiece unchanged and tests no fit: PlacePiece does that afterwards and generates a new
// next piece only if this one fits.
void PromoteNextPiece() {
    CurrentPieceState& p = CurrentPiece;
    p.width = NextPiece.width;
    p.height = NextPiece.height;
    // Only the corner is copied; cells outside it are never read.
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j) p.shape[i][j] = NextPiece.frame[NextPiece.offX + i][NextPiece.offY + j];
    p.colour = NextPiece.colour;
    p.x = SpawnColumn(p.width);
    p.y = 0;
}

}  // namespace game
