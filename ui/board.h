// board.h: the board view: cells, piece, preview and counters painted into the main window's picture.
#pragma once

#include <memory>

#include "game/playfield.h"
#include "platform/bitmap.h"

class TMainForm;

namespace ui {

// Pixel positions in the board picture.
constexpr int CellSide = 20;
constexpr int WellLeft = 10;
constexpr int WellTop = 10;
constexpr int SideLeft = 285;  // preview and counters
constexpr int PreviewTop = 180;
constexpr int PointsTop = 30;
constexpr int LinesTop = 80;
constexpr int BlocksTop = 130;

// Shared by every main window: created while the window is constructed, freed when it is destroyed.
extern std::unique_ptr<platform::Bitmap> DigitImages[10];
extern std::unique_ptr<platform::Bitmap> BlockImages[9];  // CellColour c is BlockImages[c - 1]

// Loads "number0".."number9", then "block0".."block8", and sets the canvas brush to black.
void LoadBoardImages(TMainForm* form);
void FreeBoardImages();

void PaintCell(TMainForm* form, int px, int py, game::CellColour colour);
void PaintDigit(TMainForm* form, int px, int py, int digit);
void PaintWell(TMainForm* form);
void PaintPiece(TMainForm* form);
void ErasePiece(TMainForm* form);
void PaintPreview(TMainForm* form);
void PaintPoints(TMainForm* form);
void PaintLines(TMainForm* form);
void PaintBlocks(TMainForm* form);

}  // namespace ui
