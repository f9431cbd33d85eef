// board.h: the board view: cells, piece, preview and counters painted into a board picture's canvas.
#pragma once

#include <memory>

#include "game/playfield.h"
#include "platform/bitmap.h"
#include "platform/picture.h"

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

// Shared by every board view: created while the main window is constructed, freed when it is destroyed.
extern std::unique_ptr<platform::Bitmap> DigitImages[10];
extern std::unique_ptr<platform::Bitmap> BlockImages[9];  // CellColour c is BlockImages[c - 1]

// Loads "number0".."number9", then "block0".."block8".
void LoadBoardImages();
void FreeBoardImages();

// Paints the game state into canvas, at the fixed positions above; the board images must be
// loaded. The main window owns the one view of its picture.
class BoardView {
public:
    // Sets the canvas brush to black, the colour of every fill.
    explicit BoardView(platform::Canvas& canvas);
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    void PaintCell(int px, int py, game::CellColour colour);
    void PaintDigit(int px, int py, int digit);
    void PaintWell();
    void PaintPiece();
    void ErasePiece();
    void PaintPreview();
    void PaintPoints();
    void PaintLines();
    void PaintBlocks();

private:
    // The well cells a piece covers. A piece's box is at most FrameSize square.
    struct PieceCells {
        int count = 0;
        int column[game::FrameSize * game::FrameSize];
        int row[game::FrameSize * game::FrameSize];
        game::CellColour colour = 0;

        bool Holds(int i, int j) const;
        bool operator==(const PieceCells& other) const;
    };
    static PieceCells CellsOfCurrentPiece();

    // PaintCell and PaintDigit without forgetting where the piece is shown.
    void DrawCell(int px, int py, game::CellColour colour);
    void DrawDigit(int px, int py, int digit);
    void PaintWellCell(int i, int j, game::CellColour colour);
    void DrawPendingErase();
    void PaintCounter(int value, int top);

    platform::Canvas& canvas_;
    // The rules erase the piece and paint it again one step on: most of its cells stay as they
    // are. The erase is held back until the paint that follows it, so that only the cells that
    // differ are drawn and shown. Any other request draws a held-back erase first. Only an erase
    // of the piece as the last PaintPiece drew it, with no well cell drawn since, is held back:
    // any other erase is drawn at once, as the cells it covers may not show the piece.
    PieceCells erased_;
    bool erasePending_ = false;
    PieceCells shown_;
    bool pieceShown_ = false;
};

}  // namespace ui
