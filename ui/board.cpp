// board.cpp: painting the game state at its fixed pixel positions.
#include "ui/board.h"

#include <QColor>
#include <algorithm>
#include <cstdio>

namespace ui {

// Turns the game state into images and black fills on a canvas. The public requests read the
// game's globals and compute pixel positions, then go through PaintCell or PaintDigit, which draw
// only when the wanted content differs from the view's record and update that record as they do.
// The two image arrays are shared by all views and must be loaded before a coloured square or a
// digit is painted.
std::unique_ptr<platform::Bitmap> DigitImages[10];
std::unique_ptr<platform::Bitmap> BlockImages[9];

void LoadBoardImages() {
    char name[16];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "number%d", i);
        DigitImages[i] = std::make_unique<platform::Bitmap>();
        DigitImages[i]->LoadFromResourceName(QString::fromLatin1(name));
    }
    for (int i = 0; i < 9; ++i) {
        std::snprintf(name, sizeof name, "block%d", i);
        BlockImages[i] = std::make_unique<platform::Bitmap>();
        BlockImages[i]->LoadFromResourceName(QString::fromLatin1(name));
    }
}

// Resetting an empty pointer does nothing, so this also works after a load that stopped halfway,
// and when called twice.
void FreeBoardImages() {
    for (auto& image : DigitImages) image.reset();
    for (auto& image : BlockImages) image.reset();
}

BoardView::BoardView(platform::Canvas& canvas) : canvas_(canvas) {
    canvas_.SetBrushColour(Qt::black);
    // Unknown is -1, which equals no colour or digit, so the first request for each place draws
    // even a black square.
    std::fill_n(&well_[0][0], sizeof well_ / sizeof(int), Unknown);
    std::fill_n(&preview_[0][0], sizeof preview_ / sizeof(int), Unknown);
    for (int* counter : {points_, lines_, blocks_}) std::fill_n(counter, 6, Unknown);
}

void BoardView::PaintCell(int px, int py, game::CellColour colour, int& shown) {
    if (shown == colour) return;
    shown = colour;
    // Colour 0 means empty and has no image, so colour 1 uses BlockImages[0] and colour 9 uses
    // BlockImages[8].
    if (colour != 0)
        canvas_.Draw(px, py, *BlockImages[colour - 1]);
    else
        canvas_.FillRect(px, py, px + CellSide, py + CellSide);
}

void BoardView::PaintDigit(int px, int py, int digit, int& shown) {
    // A counter below zero cannot come from the rules; skipping its sign keeps the index in range.
    if (digit < 0 || digit > 9 || shown == digit) return;
    shown = digit;
    canvas_.Draw(px, py, *DigitImages[digit]);
}

void BoardView::PaintWellCell(int i, int j, game::CellColour colour) {
    PaintCell(WellLeft + CellSide * i, WellTop + CellSide * j, colour, well_[i][j]);
}

// Uses the piece's position and shape as they are now, so a moving or turning piece must be erased
// before its state changes and painted after.
void BoardView::PaintPieceCells(game::CellColour colour) {
    const game::CurrentPieceState& piece = game::CurrentPiece;
    for (int i = 0; i < piece.width; ++i)
        for (int j = 0; j < piece.height; ++j)
            if (piece.shape[i][j] != 0) PaintWellCell(piece.x + i, piece.y + j, colour);
}

void BoardView::PaintCounter(int value, int top, int (&shown)[6]) {
    char text[16];
    // Pads with zeros to six places: 42 becomes "000042", while 1234567 keeps seven digits and
    // shows as 123456.
    std::snprintf(text, sizeof text, "%06ld", static_cast<long>(value));
    const platform::CanvasBatch batch(canvas_);
    // From one million on only the six leading digits fit.
    for (int k = 0; k < 6; ++k) PaintDigit(SideLeft + CellSide * k, top, text[k] - '0', shown[k]);
}

// Each request below asks the picture once for the rectangle around all the squares it drew.

void BoardView::PaintWell() {
    // Squares are painted as Well holds them, so a piece not yet stored there is wiped until
    // PaintPiece runs again.
    const platform::CanvasBatch batch(canvas_);
    for (int i = 0; i < game::WellColumns; ++i)
        for (int j = 0; j < game::WellRows; ++j) PaintWellCell(i, j, game::Well[i][j]);
}

void BoardView::PaintPiece() {
    const platform::CanvasBatch batch(canvas_);
    PaintPieceCells(game::CurrentPiece.colour);
}

// Black is what lies under the piece: it never stands on a settled cell.
void BoardView::ErasePiece() {
    const platform::CanvasBatch batch(canvas_);
    PaintPieceCells(0);
}

void BoardView::PaintPreview() {
    const platform::CanvasBatch batch(canvas_);
    const game::NextPieceState& next = game::NextPiece;
    // The product picks the colour: a frame entry of 0 gives black, and an entry of 1 gives
    // next.colour.
    for (int i = 0; i < game::FrameSize; ++i)
        for (int j = 0; j < game::FrameSize; ++j)
            PaintCell(SideLeft + CellSide * i, PreviewTop + CellSide * j, next.frame[i][j] * next.colour,
                      preview_[i][j]);
}

void BoardView::PaintPoints() { PaintCounter(game::GameState.Points, PointsTop, points_); }
void BoardView::PaintLines() { PaintCounter(game::GameState.Lines, LinesTop, lines_); }
void BoardView::PaintBlocks() { PaintCounter(game::GameState.Blocks, BlocksTop, blocks_); }

}  // namespace ui
