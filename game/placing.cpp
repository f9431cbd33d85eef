// placing.cpp: Enter settles the piece; full rows go and score; the next piece comes or the game ends.
#include "game/placing.h"

#include "game/generator.h"
#include "game/host.h"
#include "game/playfield.h"
#include "game/session.h"
#include "game/texts.h"

namespace game {

namespace {

bool RowIsFull(int row) {
    for (int x = 0; x < WellColumns; ++x)
        if (Well[x][row] == 0) return false;
    return true;
}

}  // namespace

// Rows keep their cells when they move down, so a row that is not full never becomes full: the rows
// removed are exactly those full now, and what is left is the other rows, in order, at the bottom.
// One compaction per column gives the same well as removing the rows one by one from the bottom up.
int RemoveFullRows() {
    bool full[WellRows];
    int removed = 0;
    for (int row = WellRows - 1; row >= 0; --row) {
        full[row] = RowIsFull(row);
        if (full[row]) {
            ++removed;
            GameState.Points += 13 * removed;
        }
    }
    if (removed == 0) return 0;
    for (auto& column : Well) {
        int to = WellRows - 1;
        for (int row = WellRows - 1; row >= 0; --row)
            if (!full[row]) column[to--] = column[row];
        for (; to >= 0; --to) column[to] = 0;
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
        host.PlayCue(SoundCue::RowsRemoved);
        host.PaintWell();
        GameState.Lines += removed;
        host.PaintLines();
    }
    host.PaintBlocks();
    host.PaintPoints();
    PromoteNextPiece();

    if (PieceFits(CurrentPiece.x, 0)) {
        if (removed == 0) host.PlayCue(SoundCue::PieceSettled);
        GeneratePiece();
        host.PaintPreview();
        host.PaintPiece();
        return;
    }

    GameState.Running = false;
    if (host.TryEnterRecord(CurrentResult())) return;
    host.PlayCue(SoundCue::GameOver);
    host.ShowNotice(GameOverNotice);
}

}  // namespace game
