// board.cpp: painting the game state at its fixed pixel positions.
#include "ui/board.h"

#include <QColor>
#include <cstdio>

#include "ui/main.h"

namespace ui {

std::unique_ptr<platform::Bitmap> DigitImages[10];
std::unique_ptr<platform::Bitmap> BlockImages[9];

namespace {

platform::Canvas& CanvasOf(TMainForm* form) { return form->Image->GetCanvas(); }

// The well cells a piece covers. A piece's box is at most FrameSize square.
struct PieceCells {
    int count = 0;
    int column[game::FrameSize * game::FrameSize];
    int row[game::FrameSize * game::FrameSize];
    game::CellColour colour = 0;

    bool Holds(int i, int j) const {
        for (int k = 0; k < count; ++k)
            if (column[k] == i && row[k] == j) return true;
        return false;
    }
};

PieceCells CellsOfCurrentPiece() {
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

void PaintWellCell(TMainForm* form, int i, int j, game::CellColour colour) {
    PaintCell(form, WellLeft + CellSide * i, WellTop + CellSide * j, colour);
}

// The rules erase the piece and paint it again one step on: most of its cells stay as they are.
// The erase is held back until the paint that follows it, so that only the cells that differ are
// drawn and shown. Any other request draws a held-back erase first.
PieceCells erased;
bool erasePending = false;

void DrawPendingErase(TMainForm* form) {
    if (!erasePending) return;
    erasePending = false;
    const platform::CanvasBatch batch(CanvasOf(form));
    for (int k = 0; k < erased.count; ++k) PaintWellCell(form, erased.column[k], erased.row[k], 0);
}

void PaintCounter(TMainForm* form, int value, int top) {
    char text[16];
    std::snprintf(text, sizeof text, "%06ld", static_cast<long>(value));
    const platform::CanvasBatch batch(CanvasOf(form));
    // From one million on only the six leading digits fit.
    for (int k = 0; k < 6; ++k) PaintDigit(form, SideLeft + CellSide * k, top, text[k] - '0');
}

}  // namespace

void LoadBoardImages(TMainForm* form) {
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
    CanvasOf(form).SetBrushColour(Qt::black);
}

void FreeBoardImages() {
    erasePending = false;
    for (auto& image : DigitImages) image.reset();
    for (auto& image : BlockImages) image.reset();
}

void PaintCell(TMainForm* form, int px, int py, game::CellColour colour) {
    DrawPendingErase(form);
    if (colour != 0)
        CanvasOf(form).Draw(px, py, *BlockImages[colour - 1]);
    else
        CanvasOf(form).FillRect(px, py, px + CellSide, py + CellSide);
}

void PaintDigit(TMainForm* form, int px, int py, int digit) {
    DrawPendingErase(form);
    // A counter below zero cannot come from the rules; skipping its sign keeps the index in range.
    if (digit < 0 || digit > 9) return;
    CanvasOf(form).Draw(px, py, *DigitImages[digit]);
}

// Each request below asks the window once for the rectangle around all its squares.

void PaintWell(TMainForm* form) {
    const platform::CanvasBatch batch(CanvasOf(form));
    for (int i = 0; i < game::WellColumns; ++i)
        for (int j = 0; j < game::WellRows; ++j)
            PaintCell(form, WellLeft + CellSide * i, WellTop + CellSide * j, game::Well[i][j]);
}

void PaintPiece(TMainForm* form) {
    const PieceCells now = CellsOfCurrentPiece();
    const platform::CanvasBatch batch(CanvasOf(form));
    if (!erasePending || erased.colour != now.colour) {
        DrawPendingErase(form);
        for (int k = 0; k < now.count; ++k) PaintWellCell(form, now.column[k], now.row[k], now.colour);
        return;
    }
    erasePending = false;
    // Black is what lies under the piece: it never stands on a settled cell.
    for (int k = 0; k < erased.count; ++k)
        if (!now.Holds(erased.column[k], erased.row[k])) PaintWellCell(form, erased.column[k], erased.row[k], 0);
    for (int k = 0; k < now.count; ++k)
        if (!erased.Holds(now.column[k], now.row[k])) PaintWellCell(form, now.column[k], now.row[k], now.colour);
}

void ErasePiece(TMainForm* form) {
    DrawPendingErase(form);
    erased = CellsOfCurrentPiece();
    erasePending = true;
}

void PaintPreview(TMainForm* form) {
    const platform::CanvasBatch batch(CanvasOf(form));
    const game::NextPieceState& next = game::NextPiece;
    for (int i = 0; i < game::FrameSize; ++i)
        for (int j = 0; j < game::FrameSize; ++j)
            PaintCell(form, SideLeft + CellSide * i, PreviewTop + CellSide * j, next.frame[i][j] * next.colour);
}

void PaintPoints(TMainForm* form) { PaintCounter(form, game::GameState.Points, PointsTop); }
void PaintLines(TMainForm* form) { PaintCounter(form, game::GameState.Lines, LinesTop); }
void PaintBlocks(TMainForm* form) { PaintCounter(form, game::GameState.Blocks, BlocksTop); }

}  // namespace ui
