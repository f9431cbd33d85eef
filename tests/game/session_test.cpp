// session_test.cpp: a session begins from a zeroed state, and a game over hands the game's result.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using namespace rules_testing;

namespace {

// The three forms of one difficulty, as the menu, the rules and the records files know it.
struct Forms {
    Difficulty difficulty;
    const char* name;
    int pieceSize;
    int tableLevel;
};

const Forms AllForms[] = {
    {Difficulty::Easy, "Easy", 4, 0},
    {Difficulty::Normal, "Normal", 5, 1},
    {Difficulty::Hard, "Hard", 6, 2},
};

}  // namespace

TEST(Session, EachDifficultyHasOnePieceSizeAndOneTable) {
    for (const Forms& f : AllForms) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(PieceSizeOf(f.difficulty), f.pieceSize);
        EXPECT_EQ(DifficultyOfPieceSize(f.pieceSize), f.difficulty);
        EXPECT_EQ(TableLevelOf(f.difficulty), f.tableLevel);
    }
}

// Guards the start of every run: on the state as the process starts, all zero, the first game
// deals pieces of the session's size from the session's seed.
TEST(Session, BeginsOnAZeroedStateWithTheSeedAndSizeGiven) {
    for (const Forms& f : AllForms) {
        SCOPED_TRACE(f.name);
        RecordingHost host;
        ResetRules(host);
        GameState = {};  // PieceSize 0 too, as at process start
        BeginSession(977, f.difficulty);
        EXPECT_EQ(RandomState(), 977u);
        EXPECT_EQ(GameState.PieceSize, f.pieceSize);
        EXPECT_FALSE(GameState.Running) << "beginning a session deals no game";
        StartNewGame();
        EXPECT_EQ(CountCells(CurrentPiece.shape, CurrentPiece.width, CurrentPiece.height), f.pieceSize);
        EXPECT_EQ(CountCells(NextPiece.frame, FrameSize, FrameSize), f.pieceSize);
    }
}

// Guards the records: the result handed over at game over is the finished game's, counted after
// the last settle, at the difficulty it was played.
TEST(Session, GameOverHandsTheRecordsTheGameJustEnded) {
    for (const Forms& f : AllForms) {
        SCOPED_TRACE(f.name);
        RecordingHost host;
        ResetRules(host, 5, f.difficulty);
        StartNewGame();
        GameState.Points = 40;
        GameState.Lines = 3;
        GameState.Blocks = 10 * f.pieceSize;
        for (int x = 0; x < WellColumns; ++x) Well[x][0] = 2;  // no next piece fits any more
        Well[0][0] = 0;                                        // and row 0 is not full
        SetPiece(0, 19, {"#"});
        host.Take();
        HandleGameKey(KeyEnter);
        const std::string expected = std::string("TryEnterRecord running=0 ") + f.name +
                                     " points=41 lines=3 blocks=" + std::to_string(11 * f.pieceSize);
        EXPECT_EQ(host.Only({"TryEnterRecord"}), std::vector<std::string>{expected});
    }
}
