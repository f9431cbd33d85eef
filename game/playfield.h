// playfield.h: the one game's state (well, current and next piece, counters) and its primitives.
#pragma once

#include <cstdint>

namespace game {

constexpr int WellColumns = 13;
constexpr int WellRows = 20;
constexpr int FrameSize = 6;  // side of a PieceShape and of the preview

// 0 is an empty cell, 1..9 one of the nine colours.
using CellColour = std::int32_t;

// Indexed column first, [x][y]; every cell is 0 (free) or 1 (occupied).
using PieceShape = std::int32_t[FrameSize][FrameSize];

struct CurrentPieceState {
    PieceShape shape;  // packed into the top-left width x height corner
    int width;
    int height;
    CellColour colour;
    int x;  // well column of shape[0][0]
    int y;  // well row of shape[0][0]
};

struct NextPieceState {
    PieceShape frame;  // the tight box placed at (offX, offY); all else 0
    int width;
    int height;
    int offX;
    int offY;
    CellColour colour;
};

struct GameStateValues {
    int PieceSize;
    int Points;
    int Lines;
    int Blocks;
    bool Running;
};

// Process-wide, zero at start, touched only by the rules on the UI thread.
extern CellColour Well[WellColumns][WellRows];
extern CurrentPieceState CurrentPiece;
extern NextPieceState NextPiece;
extern GameStateValues GameState;

// (13 - width + 1) / 2: column 6 for widths 1-2, 5 for 3-4, 4 for 5-6.
constexpr int SpawnColumn(int width) { return (WellColumns - width + 1) / 2; }

void ClearWell();
// Would CurrentPiece's shape lie inside the well on empty cells with its box at (x, y)?
bool PieceFits(int x, int y);
void SettlePiece();
void PromoteNextPiece();

}  // namespace game
