// newgame.cpp: dealing a game and switching the difficulty, both after asking to abandon a running game.
#include "game/newgame.h"

#include "game/generator.h"
#include "game/host.h"
#include "game/playfield.h"
#include "game/texts.h"

namespace game {

namespace {

// True when there is no running game to lose or the player agrees to lose it.
bool ConfirmAbandon() { return !GameState.Running || CurrentHost().AskYesNo(AbandonQuestion); }

}  // namespace

void StartNewGame() {
    if (!ConfirmAbandon()) return;
    Host& host = CurrentHost();
    GameState.Running = true;
    ClearWell();
    host.PaintWell();
    // The empty well takes every piece at the spawn position, so no fit test here.
    GeneratePiece();
    PromoteNextPiece();
    host.PaintPiece();
    GeneratePiece();
    host.PaintPreview();
    GameState.Points = 0;
    host.PaintPoints();
    GameState.Lines = 0;
    host.PaintLines();
    GameState.Blocks = 0;
    host.PaintBlocks();
}

void SetDifficulty(Difficulty d) {
    if (!ConfirmAbandon()) return;
    CurrentHost().TickDifficulty(d);
    GameState.PieceSize = PieceSizeOf(d);
    // Already confirmed: the new game must not ask a second time.
    GameState.Running = false;
    StartNewGame();
}

}  // namespace game
