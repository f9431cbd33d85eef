// placing_test.cpp: settling, row removal, scoring, the next piece and game over.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using namespace rules_testing;
using Rows = std::vector<std::string>;
using Log = std::vector<std::string>;

namespace {

constexpr const char* Empty = ".............";

class Placing : public ::testing::Test {
protected:
    // Seed 0 at Normal grows "###/.##" first: at the spawn it covers (5,0) (6,0) (7,0) (6,1) (7,1).
    void SetUp() override {
        // The order matters: the reset seeds the generator, and the piece grown from that seed
        // becomes NextPiece. Settling promotes whatever NextPiece holds, so it has to be filled
        // before a test presses KeyEnter.
        ResetRules(host, 0, Difficulty::Normal);
        GameState.Running = true;
        GeneratePiece();  // the piece after it is ".#./###/..#"
    }
    RecordingHost host;
};

}  // namespace

TEST_F(Placing, PlainSettle) {
    SetPiece(0, 19, {"#####"});
    CurrentPiece.colour = 6;
    HandleGameKey(KeyEnter);
    EXPECT_EQ(WellText()[19], "66666........");
    // With no full row there is no PaintWell, and the counters come before the cue. The promoted
    // piece is painted last, after its successor has been grown and shown in the preview.
    EXPECT_EQ(host.Take(), (Log{"PaintBlocks 5", "PaintPoints 1", "PlayCue 3", "PaintPreview", "PaintPiece 5,0 3x2"}));
    EXPECT_EQ(GameState.Lines, 0);
    EXPECT_TRUE(GameState.Running);
    EXPECT_EQ(NextPiece.width, 3) << "a new next piece was grown";
    EXPECT_EQ(NextPiece.height, 3);
}

TEST_F(Placing, TwoBottomRows) {
    SetWell({"#####.#######", "#####.#######"});
    SetPiece(5, 17, {"#", "#", "#"});
    GameState.Points = 10;
    HandleGameKey(KeyEnter);
    // With full rows the cue and the repainted well come first, then the counters. Blocks grows by
    // PieceSize, 5 at Normal, although this hand-made bar has three cells. Points goes from 10 to
    // 50: 1 for settling, 13 for the first row and 26 for the second.
    EXPECT_EQ(host.Take(), (Log{"PlayCue 2", "PaintWell", "PaintLines 2", "PaintBlocks 5", "PaintPoints 50",
                                "PaintPreview", "PaintPiece 5,0 3x2"}));
    EXPECT_EQ(WellText()[19], ".....1.......") << "the bar's top cell moved down two rows";
    EXPECT_EQ(WellText()[18], Empty);
}

TEST_F(Placing, RowsThatAreNotAdjacent) {
    SetWell({"..###########", "......#......", "..###########"});
    SetPiece(0, 17, {"##", "#.", "##"});
    // Rows 17 and 19 are completed, row 18 is not. A row falls by the number of full rows below
    // it, so row 18 drops by one to row 19; the full row above it does not count.
    HandleGameKey(KeyEnter);
    EXPECT_EQ(GameState.Points, 40);
    EXPECT_EQ(GameState.Lines, 2);
    const Rows well = WellText();
    EXPECT_EQ(well[19], "1.....1......");
    EXPECT_EQ(well[18], Empty);
    EXPECT_EQ(well[17], Empty);
    EXPECT_EQ(host.Only({"PaintWell", "PlayCue"}), (Log{"PlayCue 2", "PaintWell"}));
}

// A vertical six-bar completing the n bottom rows.
TEST(Scoring, PointsForZeroToSixRows) {
    // Settling earns 1 and the k-th row removed at once earns 13 * k, so n rows add 1 + 13 * n *
    // (n + 1) / 2. For n = 3 that is 1 + 13 + 26 + 39 = 79.
    const int added[] = {1, 14, 40, 79, 131, 196, 274};
    for (int n = 0; n <= 6; ++n) {
        RecordingHost host;
        ResetRules(host, 5, Difficulty::Hard);
        GameState.Running = true;
        GeneratePiece();
        // Fills the bottom n rows except column 0, where the bar lands on rows 14..19. For n = 2
        // rows 18 and 19 vanish and the bar's other four cells drop to rows 16..19.
        for (int y = 20 - n; y < 20; ++y)
            for (int x = 1; x < 13; ++x) Well[x][y] = 2;
        SetPiece(0, 14, {"#", "#", "#", "#", "#", "#"});
        // A non-zero start shows that points are added to the total, not written over it.
        GameState.Points = 1000;
        HandleGameKey(KeyEnter);
        EXPECT_EQ(GameState.Points, 1000 + added[n]) << n << " rows";
        EXPECT_EQ(GameState.Lines, n);
        EXPECT_EQ(GameState.Blocks, 6);
        const Log cues = host.Only({"PlayCue"});
        EXPECT_EQ(cues, (Log{n > 0 ? "PlayCue 2" : "PlayCue 3"})) << "one cue per settled piece";
        // What is left of the bar sits at the bottom of column 0.
        for (int y = 0; y < 20; ++y) EXPECT_EQ(Well[0][y], y >= 14 + n ? 1 : 0) << n << " rows, row " << y;
    }
}

TEST(RemoveFullRows, FullTopRowLeavesTheRestAlone) {
    RecordingHost host;
    ResetRules(host);
    ClearWell();
    for (int x = 0; x < 13; ++x) Well[x][0] = 3;
    Well[4][1] = 5;
    Well[12][19] = 9;
    // Called directly, the function adds the row points alone: 13, without the 1 for settling. It
    // also paints nothing, so telling the window is left to its caller.
    EXPECT_EQ(RemoveFullRows(), 1);
    EXPECT_EQ(GameState.Points, 13);
    const Rows well = WellText();
    EXPECT_EQ(well[0], Empty);
    EXPECT_EQ(well[1], "....5........");
    EXPECT_EQ(well[19], "............9");
    EXPECT_TRUE(host.log.empty());
}

TEST(RemoveFullRows, EmptyAndAlmostFullWells) {
    RecordingHost host;
    ResetRules(host);
    EXPECT_EQ(RemoveFullRows(), 0);
    // The values run from 1 to 9 and are never 0, so each row starts full. They differ from cell
    // to cell, which would reveal a row copied from the wrong place.
    for (int x = 0; x < 13; ++x)
        for (int y = 0; y < 20; ++y) Well[x][y] = (x + y) % 9 + 1;
    Well[12][7] = 0;  // every row full but row 7
    EXPECT_EQ(RemoveFullRows(), 19);
    // The 19 rows earn 13, 26, 39 and so on up to 247, together 2470; the earlier call on the
    // empty well added nothing.
    EXPECT_EQ(GameState.Points, 13 * 19 * 20 / 2);
    const Rows well = WellText();
    for (int y = 0; y < 19; ++y) EXPECT_EQ(well[y], Empty);
    // Row 7 begins with (0 + 7) % 9 + 1 = 8 and falls past the twelve full rows below it, from 7
    // to 19.
    EXPECT_EQ(well[19], "891234567891.") << "the one row left moved to the bottom unchanged";
}

TEST_F(Placing, SettledCellUnderAFreeBoxCellDoesNotEndTheGame) {
    Well[5][1] = 4;  // under the spawned piece's free cell (0,1)
    SetPiece(0, 19, {"#####"});
    HandleGameKey(KeyEnter);
    EXPECT_TRUE(GameState.Running);
    EXPECT_EQ(host.Only({"TryEnterRecord", "ShowNotice"}), Log{});
}

// Each way a game ends: what the window is told, in order, and that nothing moves afterwards.
TEST_F(Placing, TheNextPieceThatDoesNotFitEndsTheGame) {
    // The records hook sees running=0, so the game is stopped, with its final totals, before the
    // hook is called. If it answers yes, the cue and the notice are left out.
    const Log overlap = {"PaintBlocks 5", "PaintPoints 1", "TryEnterRecord running=0 Normal points=1 lines=0 blocks=5",
                         "PlayCue 5", "ShowNotice Игра окончена."};
    const Log quietly = {"PaintBlocks 5", "PaintPoints 1", "TryEnterRecord running=0 Normal points=1 lines=0 blocks=5"};
    const Log clearedRow = {"PlayCue 2",      "PaintWell",
                            "PaintLines 1",   "PaintBlocks 5",
                            "PaintPoints 14", "TryEnterRecord running=0 Normal points=14 lines=1 blocks=5",
                            "PlayCue 5",      "ShowNotice Игра окончена."};
    const struct {
        const char* what;
        bool fullBottomRow;  // but for the five cells the piece fills
        int blocker;         // the row of the cell in column 7 that blocks the spawn
        bool record;         // what the records hook answers
        int points, lines;
        const Log& told;
    } cases[] = {
        {"one overlapping cell", false, 1, false, 1, 0, overlap},
        {"a record ends it quietly", false, 1, true, 1, 0, quietly},
        // The blocker sits in the top row and moves down to row 1 with the cleared row.
        {"the last piece clears a row and still loses", true, 0, false, 14, 1, clearedRow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework calls SetUp once per test, so the loop repeats it to reseed and get
        // the same NextPiece for each case.
        SetUp();
        host.log.clear();
        if (c.fullBottomRow) {
            SetWell({"#############"});
            for (int x = 0; x < 5; ++x) Well[x][19] = 0;  // room for the piece in the bottom row
        }
        // The spawned piece covers (7,0) and (7,1), so a cell in either row blocks it once any
        // full row has been removed.
        Well[7][c.blocker] = 4;
        SetPiece(0, 19, {"#####"});
        host.recordAnswers = {c.record};
        const NextPieceState next = NextPiece;
        HandleGameKey(KeyEnter);
        EXPECT_FALSE(GameState.Running);
        EXPECT_EQ(host.Take(), c.told);
        EXPECT_EQ(GameState.Points, c.points);
        EXPECT_EQ(GameState.Lines, c.lines);
        EXPECT_EQ(Well[7][1], 4) << "the cell that blocks the spawn";
        EXPECT_EQ(std::memcmp(&next, &NextPiece, sizeof next), 0) << "no piece is grown after the end";
        // The next piece is promoted before its fit is tested, so the piece that just settled is
        // no longer the current one when the game ends.
        EXPECT_EQ(CurrentPiece.x, 5) << "the piece that did not fit stays the current piece";
        EXPECT_EQ(CurrentPiece.y, 0);

        for (std::uint16_t key : {KeyEnter, KeyLeft, KeySpace, KeyDown}) HandleGameKey(key);
        EXPECT_TRUE(host.log.empty()) << "keys do nothing after the end";
        EXPECT_EQ(GameState.Points, c.points);
    }
}
