// playfield_test.cpp: fit tests, settling and promoting the next piece.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using namespace rules_testing;

namespace {

class Playfield : public ::testing::Test {
protected:
    void SetUp() override { ResetRules(host); }
    RecordingHost host;
};

// NextPiece holding a full box of the given size, the way the grower centres it.
void SetNextBox(int width, int height) {
    // Clears the whole frame first; cells of a larger earlier box would otherwise remain around
    // the new one.
    NextPiece = {};
    NextPiece.width = width;
    NextPiece.height = height;
    NextPiece.offX = (6 - width) / 2;
    NextPiece.offY = (6 - height) / 2;
    NextPiece.colour = 4;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) NextPiece.frame[NextPiece.offX + i][NextPiece.offY + j] = 1;
}

}  // namespace

TEST_F(Playfield, FitsAtTheWellEdges) {
    struct Case {
        int x, y;
        bool fits;
    };
    SetPiece(0, 0, {"###"});
    // The position tried comes from the arguments, not from the piece. Three cells from column 10
    // end at 12, the last column, so 11 is one too far; a single row still fits at 19 but not at
    // 20.
    for (const Case c : {Case{10, 0, true}, Case{11, 0, false}, Case{-1, 0, false}, Case{0, -1, false},
                         Case{0, 19, true}, Case{0, 20, false}})
        EXPECT_EQ(PieceFits(c.x, c.y), c.fits) << "3x1 at " << c.x << "," << c.y;

    // Four rows from 16 end at 19, the bottom row.
    SetPiece(0, 0, {"#", "#", "#", "#"});
    for (const Case c : {Case{12, 16, true}, Case{12, 17, false}, Case{13, 0, false}, Case{5, -1, false}})
        EXPECT_EQ(PieceFits(c.x, c.y), c.fits) << "1x4 at " << c.x << "," << c.y;
}

TEST_F(Playfield, OnlyOccupiedCellsCollide) {
    SetWell({".#...........", "............."});
    // At 0,18 the free corner of the box lies over the settled cell (1,18). One column further
    // right, the occupied cell below column 0 of the box's top row lands on it.
    SetPiece(0, 18, {"#.", "##"});
    EXPECT_TRUE(PieceFits(0, 18)) << "free box cell over a settled cell";
    EXPECT_FALSE(PieceFits(1, 18)) << "occupied cell over a settled cell";
    EXPECT_EQ(CurrentPiece.x, 0) << "trial positions leave the piece alone";
    EXPECT_EQ(CurrentPiece.y, 18);
}

TEST_F(Playfield, SettleWritesTheColourUnderOccupiedCellsOnly) {
    SetPiece(3, 18, {"##.", ".##"});
    CurrentPiece.colour = 7;
    SettlePiece();
    // The box covers columns 3..5, but its free cells at (5,18) and (3,19) stay empty. Settling
    // changes the well and leaves painting to its caller.
    EXPECT_EQ(WellText()[18], "...77........");
    EXPECT_EQ(WellText()[19], "....77.......");
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Playfield, PromoteSpawnsAtTheSpawnColumnInRowZero) {
    struct Case {
        int width, column;
    };
    // The expected columns equal 6 - (width - 1) / 2 in integer division. Odd widths are centred
    // on column 6, even ones lie half a cell to its right: width 2 covers columns 6 and 7.
    for (const Case c : {Case{1, 6}, Case{2, 6}, Case{3, 5}, Case{4, 5}, Case{5, 4}, Case{6, 4}}) {
        SetNextBox(c.width, 1);
        // A non-zero row beforehand, so that the 0 checked below must come from the promotion.
        CurrentPiece.y = 7;
        PromoteNextPiece();
        EXPECT_EQ(SpawnColumn(c.width), c.column);
        EXPECT_EQ(CurrentPiece.x, c.column) << "width " << c.width;
        EXPECT_EQ(CurrentPiece.y, 0);
        EXPECT_EQ(CurrentPiece.width, c.width);
        EXPECT_EQ(CurrentPiece.colour, 4);
    }
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Playfield, PromoteCopiesTheCornerOnlyAndKeepsNextPiece) {
    // Sets all 36 shape cells to 1, so a cell the promotion does not write can be recognised
    // afterwards. Code that reads the shape must therefore stay within width and height.
    SetPiece(0, 0, {"######", "######", "######", "######", "######", "######"});
    SetNextBox(3, 2);
    NextPiece.frame[1][2] = 0;  // box cell (0,0) free
    const NextPieceState before = NextPiece;
    PromoteNextPiece();
    EXPECT_EQ(PieceText(), (std::vector<std::string>{".##", "###"}));
    EXPECT_EQ(CurrentPiece.shape[5][5], 1) << "cells outside the corner keep an earlier piece's value";
    EXPECT_EQ(std::memcmp(&before, &NextPiece, sizeof before), 0);
}

TEST_F(Playfield, ClearWellEmptiesEveryCell) {
    // Uses several colours and two rows, so clearing cannot depend on one value or on a row being
    // full.
    SetWell({"#############", "123456789####"});
    ClearWell();
    for (const std::string& row : WellText()) EXPECT_EQ(row, ".............");
}
