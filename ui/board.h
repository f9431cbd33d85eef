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
// loaded. The view keeps a record of what each well square, preview square and counter digit shows,
// and a request draws only the places whose content differs from it: a settle draws no well square,
// a preview or a counter only the squares and digits that change. The main window owns the one view
// of its picture.
class BoardView {
public:
    // Sets the canvas brush to black, the colour of every fill.
    explicit BoardView(platform::Canvas& canvas);
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    void PaintWell();
    void PaintPiece();
    void ErasePiece();
    void PaintPreview();
    void PaintPoints();
    void PaintLines();
    void PaintBlocks();

private:
    // A place whose content is not known yet: the picture's artwork, before the first request.
    static constexpr int Unknown = -1;

    // The square at (px, py) in colour, where shown (its entry in the record) says otherwise.
    void PaintCell(int px, int py, game::CellColour colour, int& shown);
    // The digit's image at (px, py), where shown says otherwise.
    void PaintDigit(int px, int py, int digit, int& shown);
    void PaintWellCell(int i, int j, game::CellColour colour);
    void PaintPieceCells(game::CellColour colour);
    void PaintCounter(int value, int top, int (&shown)[6]);

    platform::Canvas& canvas_;
    int well_[game::WellColumns][game::WellRows];
    int preview_[game::FrameSize][game::FrameSize];
    int points_[6];
    int lines_[6];
    int blocks_[6];
};

}  // namespace ui
