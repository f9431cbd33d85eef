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

void PaintShape(TMainForm* form, game::CellColour colour) {
    const platform::CanvasBatch batch(CanvasOf(form));
    const game::CurrentPieceState& piece = game::CurrentPiece;
    for (int i = 0; i < piece.width; ++i)
        for (int j = 0; j < piece.height; ++j)
            if (piece.shape[i][j] != 0)
                PaintCell(form, WellLeft + CellSide * (piece.x + i), WellTop + CellSide * (piece.y + j), colour);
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
    for (auto& image : DigitImages) image.reset();
    for (auto& image : BlockImages) image.reset();
}

void PaintCell(TMainForm* form, int px, int py, game::CellColour colour) {
    if (colour != 0)
        CanvasOf(form).Draw(px, py, *BlockImages[colour - 1]);
    else
        CanvasOf(form).FillRect(px, py, px + CellSide, py + CellSide);
}

void PaintDigit(TMainForm* form, int px, int py, int digit) {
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

void PaintPiece(TMainForm* form) { PaintShape(form, game::CurrentPiece.colour); }

// Black is what lies under the piece: it never stands on a settled cell.
void ErasePiece(TMainForm* form) { PaintShape(form, 0); }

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
