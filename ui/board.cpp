// board.cpp: painting the game state at its fixed pixel positions.
#include "ui/board.h"

#include <QColor>
#include <cstdio>

namespace ui {

// Turns the game state into squares and digits on one canvas, using images shared by all views.
// Painting ends in DrawCell or DrawDigit, and both first carry out an erase that is still held
// back. ErasePiece often only notes the cells, so that a PaintPiece right after it can draw just
// the difference. The images must be loaded before a block or digit is painted, because their
// pointers are used unchecked.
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

// Resetting an empty pointer does nothing, so this also works after a load that stopped halfway.
void FreeBoardImages() {
    for (auto& image : DigitImages) image.reset();
    for (auto& image : BlockImages) image.reset();
}

bool BoardView::PieceCells::Holds(int i, int j) const {
    for (int k = 0; k < count; ++k)
        if (column[k] == i && row[k] == j) return true;
    return false;
}

// Comparing in order is enough, as CellsOfCurrentPiece lists cells in a fixed scan order. Entries
// from count on are unset and must not be read.
bool BoardView::PieceCells::operator==(const PieceCells& other) const {
    if (count != other.count || colour != other.colour) return false;
    for (int k = 0; k < count; ++k)
        if (column[k] != other.column[k] || row[k] != other.row[k]) return false;
    return true;
}

// Reads the live game state, so the result changes once the rules move the piece. The bound on
// count keeps the arrays from overflowing.
BoardView::PieceCells BoardView::CellsOfCurrentPiece() {
    PieceCells cells;
    const game::CurrentPieceState& piece = game::CurrentPiece;
    cells.colour = piece.colour;
    for (int i = 0; i < piece.width; ++i)
        for (int j = 0; j < piece.height; ++j)
            if (piece.shape[i][j] != 0 && cells.count < game::FrameSize * game::FrameSize) {
                cells.column[cells.count] = piece.x + i;
                cells.row[cells.count] = piece.y + j;
                ++cells.count;
            }
    return cells;
}

BoardView::BoardView(platform::Canvas& canvas) : canvas_(canvas) { canvas_.SetBrushColour(Qt::black); }

void BoardView::DrawCell(int px, int py, game::CellColour colour) {
    // Must come first: drawn later, the erase could blacken the square painted here.
    DrawPendingErase();
    if (colour != 0)
        canvas_.Draw(px, py, *BlockImages[colour - 1]);
    else
        canvas_.FillRect(px, py, px + CellSide, py + CellSide);
}

// Column 3, row 2 lands at pixel 70, 50.
void BoardView::PaintWellCell(int i, int j, game::CellColour colour) {
    DrawCell(WellLeft + CellSide * i, WellTop + CellSide * j, colour);
}

void BoardView::DrawPendingErase() {
    if (!erasePending_) return;
    // Cleared before painting, because PaintWellCell comes back here through DrawCell and would
    // otherwise recurse without end.
    erasePending_ = false;
    pieceShown_ = false;
    const platform::CanvasBatch batch(canvas_);
    for (int k = 0; k < erased_.count; ++k) PaintWellCell(erased_.column[k], erased_.row[k], 0);
}

void BoardView::PaintCounter(int value, int top) {
    char text[16];
    // 42 becomes "000042" and 1234567 shows as 123456. The minus sign of a negative value maps to
    // -3, which DrawDigit skips.
    std::snprintf(text, sizeof text, "%06ld", static_cast<long>(value));
    const platform::CanvasBatch batch(canvas_);
    // From one million on only the six leading digits fit.
    for (int k = 0; k < 6; ++k) DrawDigit(SideLeft + CellSide * k, top, text[k] - '0');
}

void BoardView::PaintCell(int px, int py, game::CellColour colour) {
    DrawCell(px, py, colour);
    // It may have been one of the piece's.
    pieceShown_ = false;
}

void BoardView::DrawDigit(int px, int py, int digit) {
    // Stands before the range check, so even a skipped digit completes a held-back erase.
    DrawPendingErase();
    // A counter below zero cannot come from the rules; skipping its sign keeps the index in range.
    if (digit < 0 || digit > 9) return;
    canvas_.Draw(px, py, *DigitImages[digit]);
}

void BoardView::PaintDigit(int px, int py, int digit) {
    DrawDigit(px, py, digit);
    pieceShown_ = false;
}

// Each request below asks the picture once for the rectangle around all its squares.

void BoardView::PaintWell() {
    const platform::CanvasBatch batch(canvas_);
    for (int i = 0; i < game::WellColumns; ++i)
        for (int j = 0; j < game::WellRows; ++j) PaintWellCell(i, j, game::Well[i][j]);
    // Settled cells may now cover the piece, so the next erase must be drawn at once.
    pieceShown_ = false;
}

void BoardView::PaintPiece() {
    const PieceCells now = CellsOfCurrentPiece();
    const platform::CanvasBatch batch(canvas_);
    // With a new colour even the shared cells need repainting, so the whole erase is drawn first.
    if (!erasePending_ || erased_.colour != now.colour) {
        DrawPendingErase();
        for (int k = 0; k < now.count; ++k) PaintWellCell(now.column[k], now.row[k], now.colour);
    } else {
        // Cleared first, or the first DrawCell would blacken all the old cells. When an upright
        // bar on rows 2 to 5 drops one row, only row 2 is blacked out and row 6 drawn.
        erasePending_ = false;
        // Black is what lies under the piece: it never stands on a settled cell.
        for (int k = 0; k < erased_.count; ++k)
            if (!now.Holds(erased_.column[k], erased_.row[k])) PaintWellCell(erased_.column[k], erased_.row[k], 0);
        for (int k = 0; k < now.count; ++k)
            if (!erased_.Holds(now.column[k], now.row[k])) PaintWellCell(now.column[k], now.row[k], now.colour);
    }
    shown_ = now;
    pieceShown_ = true;
}

// Call this before the rules change the piece: the cells to erase are read from its current
// position and shape.
void BoardView::ErasePiece() {
    // erased_ is about to be overwritten, so an older erase is drawn now. That also clears
    // pieceShown_, and a second erase in a row is therefore drawn at once.
    DrawPendingErase();
    erased_ = CellsOfCurrentPiece();
    erasePending_ = true;
    // Cells that may not show the piece must be drawn black now: the paint that follows would skip
    // those it covers again.
    if (!pieceShown_ || !(erased_ == shown_)) DrawPendingErase();
}

void BoardView::PaintPreview() {
    const platform::CanvasBatch batch(canvas_);
    const game::NextPieceState& next = game::NextPiece;
    // Every square of the frame is drawn, which wipes the previous preview. An entry of 0 gives
    // black; 1 with colour 4 gives BlockImages[3].
    for (int i = 0; i < game::FrameSize; ++i)
        for (int j = 0; j < game::FrameSize; ++j)
            DrawCell(SideLeft + CellSide * i, PreviewTop + CellSide * j, next.frame[i][j] * next.colour);
}

void BoardView::PaintPoints() { PaintCounter(game::GameState.Points, PointsTop); }
void BoardView::PaintLines() { PaintCounter(game::GameState.Lines, LinesTop); }
void BoardView::PaintBlocks() { PaintCounter(game::GameState.Blocks, BlocksTop); }

}  // namespace ui
