// placing.cpp: Enter settles the piece; full rows go and score; the next piece comes or the game ends.
#include "game/placing.h"

#include <cstring>

#include "game/generator.h"
#include "game/host.h"
#include "game/playfield.h"

namespace game {

namespace {

bool RowIsFull(int row) {
    for (int x = 0; x < WellColumns; ++x)
        if (Well[x][row] == 0) return false;
    return true;
}

// Every row above `row` moves down one; row 0 becomes empty. Columns are contiguous, so shift each at once.
void DropRowsAbove(int row) {
    for (auto& column : Well) {
        std::memmove(&column[1], &column[0], sizeof column[0] * row);
        column[0] = 0;
    }
}

}  // namespace

int RemoveFullRows() {
    int removed = 0;
    for (int row = WellRows - 1; row >= 0;) {
        if (RowIsFull(row)) {
            DropRowsAbove(row);
            ++removed;
            GameState.Points += 13 * removed;
            // The same row is looked at again: it now holds the row that was above it.
        } else {
            --row;
        }
    }
    return removed;
}

void PlacePiece() {
    Host& host = CurrentHost();
    SettlePiece();
    GameState.Blocks += GameState.PieceSize;
    GameState.Points += 1;
    const int removed = RemoveFullRows();
    if (removed > 0) {
        host.PlayCue(CueRowsRemoved);
        host.PaintWell();
        GameState.Lines += removed;
        host.PaintLines();
    }
    host.PaintBlocks();
    host.PaintPoints();
    PromoteNextPiece();

    if (PieceFits(CurrentPiece.x, 0)) {
        if (removed == 0) host.PlayCue(CuePieceSettled);
        GeneratePiece();
        host.PaintPreview();
        host.PaintPiece();
        return;
    }

    GameState.Running = false;
    if (host.TryEnterRecord()) return;
    host.PlayCue(CueGameOver);
    host.ShowNotice(GameOverNotice);
}

}  // namespace game
