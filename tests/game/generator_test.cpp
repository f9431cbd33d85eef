// generator_test.cpp: the random generator's sequence and the shapes the grower makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using rules_testing::RecordingHost;
using rules_testing::ResetRules;

namespace {

// The draw itself is private; RandomBelow(2^31 - 1) shows it for every value below that bound.
int DrawnValue() { return RandomBelow(0x7fffffff); }

// Frame cells of NextPiece's box, as text rows.
std::vector<std::string> NextBox() {
    std::vector<std::string> rows;
    // The frame is indexed column first, so the rows form the outer loop. With offX 1, offY 2 and
    // width 3, row j = 1 reads frame[1][3], frame[2][3] and frame[3][3], which gives ".##" for the
    // first seed-0 piece at Normal.
    for (int j = 0; j < NextPiece.height; ++j) {
        std::string row;
        for (int i = 0; i < NextPiece.width; ++i)
            row += NextPiece.frame[NextPiece.offX + i][NextPiece.offY + j] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(Generator, PublishedSequences) {
    SeedRandom(0);
    EXPECT_EQ(DrawnValue(), 0);
    EXPECT_EQ(DrawnValue(), 346);
    EXPECT_EQ(DrawnValue(), 13854878);
    EXPECT_EQ(DrawnValue(), 1621890440);
    EXPECT_EQ(DrawnValue(), 816282396);

    // Seed 1 starts with the second and third values of seed 0, so one draw from seed 0 leads to
    // where seed 1 begins.
    SeedRandom(1);
    EXPECT_EQ(DrawnValue(), 346);
    EXPECT_EQ(DrawnValue(), 13854878);
}

TEST(Generator, SeedClearsTheUpperHalf) {
    SeedRandom(0);
    // The state has 64 bits but the seed only 32. Drawing first lets the upper half fill up, so a
    // seeding that replaced just the lower half would fail the comparison below.
    for (int i = 0; i < 10; ++i) DrawnValue();
    SeedRandom(0xffffffffu);
    EXPECT_EQ(RandomState(), 0xffffffffu);
}

TEST(Generator, RandomBelowZeroDrawsNothing) {
    SeedRandom(7);
    // A bound of 0 must not cost a draw: one extra step of the state would change the pieces that
    // follow from the same seed.
    const std::uint64_t before = RandomState();
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomState(), before);
}

TEST(Generator, RandomBelowStaysInRange) {
    SeedRandom(12345);
    // The bound is exclusive, so bound 1 leaves 0 as the sole legal result.
    for (int n : {1, 2, 6, 7, 9, 121})
        for (int i = 0; i < 1000; ++i) {
            const int v = RandomBelow(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
        }
}

TEST(GeneratePiece, WorkedExamplesFromSeedZero) {
    RecordingHost host;
    ResetRules(host, 0, Difficulty::Easy);
    GeneratePiece();
    EXPECT_EQ(NextPiece.width, 2);
    EXPECT_EQ(NextPiece.height, 2);
    EXPECT_EQ(NextPiece.offX, 2);
    EXPECT_EQ(NextPiece.offY, 2);
    EXPECT_EQ(NextBox(), (std::vector<std::string>{"##", "##"}));
    EXPECT_EQ(NextPiece.colour, 9);

    // The same seed with five cells instead of four gives another piece. Its 3x2 box is centred in
    // the 6x6 frame by integer division: offX is (6 - 3) / 2 = 1 and offY is (6 - 2) / 2 = 2.
    ResetRules(host, 0, Difficulty::Normal);
    GeneratePiece();
    EXPECT_EQ(NextPiece.offX, 1);
    EXPECT_EQ(NextPiece.offY, 2);
    EXPECT_EQ(NextBox(), (std::vector<std::string>{"###", ".##"}));
    EXPECT_EQ(NextPiece.colour, 1);

    // There is no reset here: this piece continues from the state the previous one left, so it
    // also pins how many values that one drew.
    GeneratePiece();
    EXPECT_EQ(NextPiece.offX, 1);
    EXPECT_EQ(NextPiece.offY, 1);
    EXPECT_EQ(NextBox(), (std::vector<std::string>{".#.", "###", "..#"}));
    EXPECT_EQ(NextPiece.colour, 3);
    EXPECT_TRUE(host.log.empty()) << "growing a piece must not repaint";
}

TEST(GeneratePiece, DrawsExactlyPieceSizeValues) {
    for (int size : {4, 5, 6}) {
        RecordingHost host;
        ResetRules(host, 99, DifficultyOfPieceSize(size));
        GeneratePiece();
        const std::uint64_t afterPiece = RandomState();
        // Replays the same seed with plain draws and compares the states, not the pieces. A grower
        // that drew one value more or less, for instance by retrying a blocked cell, would end in
        // a different state.
        SeedRandom(99);
        for (int i = 0; i < size; ++i) DrawnValue();
        EXPECT_EQ(RandomState(), afterPiece) << "size " << size;
    }
}

// Every piece from many seeds: connected, PieceSize cells, tight box, centred, zero elsewhere, colour 1..9.
TEST(GeneratePiece, ShapesAreWellFormedForManySeeds) {
    RecordingHost host;
    bool sawBar6 = false;
    for (int size : {4, 5, 6}) {
        // Seeded once per size, so the 20000 pieces form one continuous run of the generator.
        ResetRules(host, 2024, DifficultyOfPieceSize(size));
        for (int n = 0; n < 20000; ++n) {
            GeneratePiece();
            const NextPieceState& p = NextPiece;
            ASSERT_GE(p.width, 1);
            ASSERT_LE(p.width, size);
            ASSERT_GE(p.height, 1);
            ASSERT_LE(p.height, size);
            ASSERT_EQ(p.offX, (6 - p.width) / 2);
            ASSERT_EQ(p.offY, (6 - p.height) / 2);
            ASSERT_GE(p.colour, 1);
            ASSERT_LE(p.colour, 9);

            int cells = 0;
            bool left = false, right = false, top = false, bottom = false;
            int firstX = -1, firstY = -1;
            for (int x = 0; x < 6; ++x)
                for (int y = 0; y < 6; ++y) {
                    const int v = p.frame[x][y];
                    ASSERT_TRUE(v == 0 || v == 1);
                    const bool inBox = x >= p.offX && x < p.offX + p.width && y >= p.offY && y < p.offY + p.height;
                    if (!inBox) {
                        ASSERT_EQ(v, 0) << "cell outside the box";
                        continue;
                    }
                    if (!v) continue;
                    ++cells;
                    firstX = x, firstY = y;
                    left |= x == p.offX;
                    right |= x == p.offX + p.width - 1;
                    top |= y == p.offY;
                    bottom |= y == p.offY + p.height - 1;
                }
            // This also guards the flood fill: a piece with no cells would leave firstX and firstY
            // at -1, and the assertion ends the test before they are used as indices.
            ASSERT_EQ(cells, size);
            ASSERT_TRUE(left && right && top && bottom) << "box is not tight";

            // Flood fill from one cell along edges must reach them all.
            int seen[6][6] = {};
            // A cell is marked as seen when it is pushed, not when it is popped, so it enters the
            // stack at most once and 36 entries are enough for the 6x6 frame.
            int stackX[36], stackY[36], depth = 0, reached = 0;
            stackX[depth] = firstX, stackY[depth] = firstY, ++depth;
            seen[firstX][firstY] = 1;
            while (depth > 0) {
                --depth;
                const int x = stackX[depth], y = stackY[depth];
                ++reached;
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int d = 0; d < 4; ++d) {
                    const int nx = x + dx[d], ny = y + dy[d];
                    // The bounds must be tested first: the short-circuit keeps seen and frame from
                    // being indexed outside 0..5.
                    if (nx < 0 || ny < 0 || nx > 5 || ny > 5 || seen[nx][ny] || !p.frame[nx][ny]) continue;
                    seen[nx][ny] = 1;
                    stackX[depth] = nx, stackY[depth] = ny, ++depth;
                }
            }
            ASSERT_EQ(reached, size) << "piece is not edge-connected";
            // Six cells in a box six wide can only be a straight bar, which gives offX (6 - 6) / 2
            // = 0 and offY (6 - 1) / 2 = 2.
            if (size == 6 && p.width == 6) {
                sawBar6 = true;
                EXPECT_EQ(p.offX, 0);
                EXPECT_EQ(p.offY, 2);
            }
        }
    }
    EXPECT_TRUE(sawBar6) << "a straight six-cell bar should come up in 20000 pieces";
}
