// moves_test.cpp: the key table, moves and quarter turns.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using namespace rules_testing;
using Rows = std::vector<std::string>;
using Log = std::vector<std::string>;

namespace {

// Checks the key table, moves and quarter turns at two levels. The fixture tests send codes
// through HandleGameKey and judge the result by the host's log, where a successful move or turn is
// an erase of the old box followed by a paint of the new one, and a refused one leaves no entry.
// The Turns tests call the turn functions directly, so neither a running game nor the fit matters
// there. Positions are column, then row, counted from the top left.
class Moves : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRules(host);
        // Set by hand instead of starting a game: keys are ignored while this is false, and each
        // test places its own piece.
        GameState.Running = true;
    }
    RecordingHost host;
};

}  // namespace

TEST_F(Moves, ArrowsMoveOneCellWhereThePieceFits) {
    // The rows given are the lowest ones, 18 and 19, so the settled cell is at column 0, row 18,
    // right beside the piece placed next.
    SetWell({"#............", "............."});
    SetPiece(1, 18, {"##", "##"});
    HandleGameKey(KeyLeft);
    EXPECT_TRUE(host.Take().empty()) << "left would cover a settled cell";
    HandleGameKey(KeyRight);
    EXPECT_EQ(host.Take(), (Log{"ErasePiece 1,18 2x2", "PaintPiece 2,18 2x2"}));
    HandleGameKey(KeyDown);
    EXPECT_TRUE(host.Take().empty()) << "down at the bottom neither moves nor places";
    HandleGameKey(KeyUp);
    EXPECT_EQ(host.Take(), (Log{"ErasePiece 2,18 2x2", "PaintPiece 2,17 2x2"}));
    // Blocks counts settled cells, so 0 shows that the refused move down did not settle the piece.
    EXPECT_EQ(GameState.Blocks, 0);

    SetPiece(0, 0, {"#"});
    HandleGameKey(KeyUp);
    HandleGameKey(KeyLeft);
    EXPECT_TRUE(host.Take().empty()) << "row 0 and column 0 are the edges";
    HandleGameKey(KeyDown);
    EXPECT_EQ(host.Take(), (Log{"ErasePiece 0,0 1x1", "PaintPiece 0,1 1x1"}));
}

TEST_F(Moves, OtherKeysAndStoppedGamesDoNothing) {
    SetPiece(5, 5, {"##", "#."});
    const CurrentPieceState before = CurrentPiece;
    // Ctrl+N (78), F1 (112), Escape, Tab, Shift, digits: none is a game key.
    for (const std::uint16_t key :
         std::initializer_list<std::uint16_t>{0, 1, 9, 16, 17, 27, 33, 36, 41, 78, 112, 0xffff})
        HandleGameKey(key);
    GameState.Running = false;
    for (std::uint16_t key : {KeyLeft, KeyRight, KeyUp, KeyDown, KeySpace, KeyEnter}) HandleGameKey(key);
    // The log is read once for both loops, so it covers the foreign keys as well as the game keys
    // sent after the stop.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(std::memcmp(&before, &CurrentPiece, sizeof before), 0);
    EXPECT_EQ(GameState.Points, 0);
}

// The window lets the keys IsGameKey names bypass the menu shortcuts: it must name exactly the
// codes that do something, or a shortcut could take a game key, or a game key could be lost.
TEST_F(Moves, GameKeysAreExactlyTheCodesThatAct) {
    // The counter is wider than a key code: a 16-bit one would wrap from 0xffff to 0 and the loop
    // would not end.
    for (unsigned code = 0; code <= 0xffff; ++code) {
        const auto key = static_cast<std::uint16_t>(code);
        // A code that acts moves, turns or settles the piece, so each code needs a fresh start.
        ResetRules(host);
        GameState.Running = true;
        // Free to move each way and to turn; Enter settles it.
        SetPiece(5, 5, {"##", "#."});
        host.Take();
        HandleGameKey(key);
        ASSERT_EQ(IsGameKey(key), !host.Take().empty()) << "code " << code;
    }
}

TEST(Turns, ClockwiseExamples) {
    struct Case {
        const char* what;
        int x, y;
        std::initializer_list<const char*> before;
        int toX, toY;
        Rows after;
    };
    // The expected corner moves by (width - height) / 2, rounded toward zero, added to x and taken
    // from y. The six-bar gives 5 / 2 = 2, so 4,5 becomes 6,3; the vertical three-bar gives -1, so
    // 5,17 becomes 4,18; the L gives -1 / 2 = 0 and stays.
    const Case cases[] = {
        {"L turns into a row with a cell under its right end", 5, 5, {"##", "#.", "#."}, 5, 5, {"###", "..#"}},
        {"three-bar turns about its middle", 4, 10, {"###"}, 5, 9, {"#", "#", "#"}},
        {"four-bar", 4, 10, {"####"}, 5, 9, {"#", "#", "#", "#"}},
        {"six-bar in columns 4..9 of row 5", 4, 5, {"######"}, 6, 3, {"#", "#", "#", "#", "#", "#"}},
        {"vertical three-bar in column 5, rows 17..19", 5, 17, {"#", "#", "#"}, 4, 18, {"###"}},
        {"3x2 needs no shift", 3, 3, {"###", ".##"}, 3, 3, {".#", "##", "##"}},
        {"square turns in place", 2, 2, {"##", "##"}, 2, 2, {"##", "##"}},
    };
    for (const Case& c : cases) {
        SetPiece(c.x, c.y, c.before);
        TurnPieceClockwise();
        EXPECT_EQ(PieceText(), c.after) << c.what;
        EXPECT_EQ(CurrentPiece.x, c.toX) << c.what;
        EXPECT_EQ(CurrentPiece.y, c.toY) << c.what;
    }
}

// Guards the rounding for odd differences: 3 / 2 = 1 leads to 5,9 and -3 / 2 = -1 leads back to
// 4,10. Rounding down would give -2 and end at 3,11.
TEST(Turns, FourBarComesBackAfterTwoTurns) {
    SetPiece(4, 10, {"####"});
    TurnPieceClockwise();
    TurnPieceClockwise();
    EXPECT_EQ(PieceText(), (Rows{"####"}));
    EXPECT_EQ(CurrentPiece.x, 4);
    EXPECT_EQ(CurrentPiece.y, 10);
}

// Same box, position and the cells of the corner (the only cells that are read).
static void ExpectSamePiece(const CurrentPieceState& expected) {
    ASSERT_EQ(CurrentPiece.x, expected.x);
    ASSERT_EQ(CurrentPiece.y, expected.y);
    ASSERT_EQ(CurrentPiece.width, expected.width);
    ASSERT_EQ(CurrentPiece.height, expected.height);
    // The shape is indexed by column first, then row.
    for (int i = 0; i < expected.width; ++i)
        for (int j = 0; j < expected.height; ++j) ASSERT_EQ(CurrentPiece.shape[i][j], expected.shape[i][j]);
}

// Every shape the grower makes, in all four orientations and at positions where the shift has either sign.
TEST(Turns, EachTurnUndoesTheOtherForEveryGeneratedShape) {
    RecordingHost host;
    for (int size : {4, 5, 6}) {
        // The fixed seed deals the same shapes on every run, so a failure can be repeated.
        ResetRules(host, 31337, DifficultyOfPieceSize(size));
        for (int n = 0; n < 3000; ++n) {
            GeneratePiece();
            PromoteNextPiece();
            // x runs over -3..9 and y over -5..14. As 13 and 20 share no factor, all 260 pairs
            // come up within the 3000 pieces.
            CurrentPiece.x = n % 13 - 3;
            CurrentPiece.y = n % 20 - 5;
            for (int orientation = 0; orientation < 4; ++orientation) {
                const CurrentPieceState start = CurrentPiece;
                TurnPieceClockwise();
                TurnPieceCounterclockwise();
                ExpectSamePiece(start);
                TurnPieceCounterclockwise();
                TurnPieceClockwise();
                ExpectSamePiece(start);
                TurnPieceClockwise();
                TurnPieceClockwise();
                // Only position and cell count are compared here, because a half turn may change
                // the shape itself.
                ASSERT_EQ(CurrentPiece.x, start.x) << "two clockwise turns bring the position back";
                ASSERT_EQ(CurrentPiece.y, start.y);
                ASSERT_EQ(CountCells(CurrentPiece.shape, CurrentPiece.width, CurrentPiece.height), size);
                // Takes back one of the two clockwise turns, so each pass starts a quarter turn
                // further than the last and four passes cover all orientations.
                TurnPieceCounterclockwise();
            }
        }
    }
}

TEST_F(Moves, SpaceTurnsOnlyWhenTheTurnedPieceFits) {
    struct Case {
        const char* what;
        int x, y;
        std::initializer_list<const char*> shape;
    };
    const Case blocked[] = {
        {"horizontal three-bar in row 0 would start in row -1", 4, 0, {"###"}},
        {"vertical three-bar in column 0 would start in column -1", 0, 5, {"#", "#", "#"}},
        {"vertical three-bar at the right edge would leave the well", 12, 5, {"#", "#", "#"}},
    };
    for (const Case& c : blocked) {
        SetPiece(c.x, c.y, c.shape);
        const CurrentPieceState before = CurrentPiece;
        HandleGameKey(KeySpace);
        EXPECT_TRUE(host.Take().empty()) << c.what;
        // Compares the whole struct, so a refused turn must also leave the cells outside the
        // piece's box as they were.
        EXPECT_EQ(std::memcmp(&before, &CurrentPiece, sizeof before), 0) << c.what;
    }

    SetWell({"......#......", "............."});
    // Turned, this bar would lie in row 18 over columns 4..6, and column 6 is settled there. The
    // same key working after ClearWell shows that this cell alone stopped it.
    SetPiece(5, 17, {"#", "#", "#"});
    HandleGameKey(KeySpace);
    EXPECT_TRUE(host.Take().empty()) << "the turned bar would cover a settled cell";
    ClearWell();
    HandleGameKey(KeySpace);
    EXPECT_EQ(host.Take(), (Log{"ErasePiece 5,17 1x3", "PaintPiece 4,18 3x1"}));

    SetPiece(3, 3, {"##", "##"});
    HandleGameKey(KeySpace);
    EXPECT_EQ(host.Take(), (Log{"ErasePiece 3,3 2x2", "PaintPiece 3,3 2x2"})) << "a square still repaints";
}
