// pictures_test.cpp: the window pictures leave black exactly where the windows paint or put labels,
// and keep their lettering and emblem inside the areas the board view leaves to them.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace asset_testing;

namespace {

// Samples pixels of the four window pictures at fixed coordinates and checks that they leave room
// for what is drawn over them. Areas to be painted or labelled must be black, tested through
// ExpectBlack, while frames are judged by brightness through Luma. BoardPicture loads the main
// picture afresh for each of its tests; the other three pictures are loaded inside their own
// tests. Coordinates are picture pixels from the top left, so moving anything in a picture means
// changing the numbers here too.
bool IsBlack(QRgb c) { return (c & 0xffffff) == 0; }

// The first pixel of r that is not black, or none.
std::optional<QPoint> FirstNonBlack(const QImage& img, const QRect& r) {
    // bottom() and right() are the last row and column inside the rectangle, hence <=. The scan
    // goes row by row, so the pixel reported is the topmost, and the leftmost in its row.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!IsBlack(img.pixel(x, y))) return QPoint(x, y);
    return std::nullopt;
}

// The message dereferences p, which holds because gtest builds it only when the check fails, and
// then p has a value. The failure is not fatal, so callers in a loop report every bad square.
void ExpectBlack(const QImage& img, const QRect& r, const char* what) {
    const auto p = FirstNonBlack(img, r);
    EXPECT_FALSE(p.has_value()) << what << ": not black at " << p->x() << "," << p->y();
}

// Measures the spread between the strongest and weakest channel, not the brightness. (100, 110,
// 140) spreads by 40 and counts as stone; (200, 40, 40) spreads by 160 and counts as coloured.
bool Colourful(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 70;
}

class BoardPicture : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies can sample any point of
    // the 420 by 420 area without checking the size again.
    void SetUp() override {
        img = LoadImage(QStringLiteral("images/MAIN.bmp"));
        ASSERT_EQ(img.size(), QSize(420, 420));
    }
    QImage img;
};

TEST_F(BoardPicture, EveryPaintedSquareLiesOnBlack) {
    // The last cell covers x 250 to 269 and y 390 to 409, which puts the well's lit edge at column
    // 270 and row 410 in the next test.
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 20; ++j) ExpectBlack(img, QRect(10 + 20 * i, 10 + 20 * j, 20, 20), "well cell");
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) ExpectBlack(img, QRect(285 + 20 * i, 180 + 20 * j, 20, 20), "preview square");
    for (int top : {30, 80, 130})
        for (int k = 0; k < 6; ++k) ExpectBlack(img, QRect(285 + 20 * k, top, 20, 20), "counter digit");
}

TEST_F(BoardPicture, WellBoxHasItsBlackEdgeLightBevelAndDarkLine) {
    // A QRect made from two points includes both, so this is columns 8 and 9 over rows 8 to 409,
    // the two-pixel gap beside the first cells.
    ExpectBlack(img, QRect(QPoint(8, 8), QPoint(9, 409)), "well interior, left");
    ExpectBlack(img, QRect(QPoint(8, 8), QPoint(269, 9)), "well interior, top");
    EXPECT_FALSE(IsBlack(img.pixel(7, 100))) << "the stone begins left of the well";
    for (int y = 20; y < 400; y += 40) {
        // Column 270 is the light bevel and 273 the dark line. The margin of 40 demands a clear
        // step, which the stone's own texture should not be mistaken for.
        EXPECT_GT(Luma(img.pixel(270, y)), Luma(img.pixel(273, y)) + 40) << "right side at y " << y;
        EXPECT_LT(Luma(img.pixel(273, y)), 60);
    }
    for (int x = 20; x < 260; x += 40) {
        EXPECT_GT(Luma(img.pixel(x, 410)), Luma(img.pixel(x, 413)) + 40) << "bottom side at x " << x;
        EXPECT_LT(Luma(img.pixel(x, 413)), 60);
    }
}

TEST_F(BoardPicture, BoxesHaveBevelledRims) {
    const std::vector<QRect> boxes = {QRect(QPoint(280, 26), QPoint(409, 54)), QRect(QPoint(280, 76), QPoint(409, 104)),
                                      QRect(QPoint(280, 125), QPoint(409, 154)),
                                      QRect(QPoint(280, 176), QPoint(409, 304))};
    for (const QRect& b : boxes) {
        SCOPED_TRACE(b.top());
        const int mid = b.center().y();
        EXPECT_FALSE(IsBlack(img.pixel(b.left(), mid))) << "rim on the left";
        EXPECT_FALSE(IsBlack(img.pixel(b.right(), mid))) << "rim on the right";
        // Both samples are taken at the same height, so the comparison is between the rims
        // themselves; the next check does the same for top and bottom.
        EXPECT_GT(Luma(img.pixel(b.left(), mid)), Luma(img.pixel(b.right(), mid))) << "lit from the top left";
        EXPECT_GT(Luma(img.pixel(b.center().x(), b.top())), Luma(img.pixel(b.center().x(), b.bottom())));
    }
}

// Dark lettering is found only inside the label bounds; each label has some.
TEST_F(BoardPicture, LabelsStayInsideTheirBounds) {
    const std::vector<QRect> labels = {QRect(QPoint(282, 14), QPoint(346, 23)), QRect(QPoint(281, 62), QPoint(333, 72)),
                                       QRect(QPoint(281, 110), QPoint(351, 122)),
                                       QRect(QPoint(281, 163), QPoint(380, 174))};
    const std::vector<QRect> boxes = {QRect(QPoint(280, 26), QPoint(409, 54)), QRect(QPoint(280, 76), QPoint(409, 104)),
                                      QRect(QPoint(280, 125), QPoint(409, 154)),
                                      QRect(QPoint(280, 176), QPoint(409, 304))};
    // Counts dark pixels by label, with the same index as labels, so that a missing label can be
    // named at the end.
    std::vector<int> ink(labels.size(), 0);
    // Covers the column right of the well and stops at row 318, where the emblem's area begins, as
    // dark emblem pixels would otherwise pass for lettering.
    for (int y = 0; y < 318; ++y)
        for (int x = 276; x < 420; ++x) {
            if (Luma(img.pixel(x, y)) >= 40) continue;
            bool inBox = false;
            // Box interiors are black by design and would count as ink, so they are left out
            // before the label check.
            for (const QRect& b : boxes) inBox |= b.contains(x, y);
            if (inBox) continue;
            bool inLabel = false;
            for (size_t i = 0; i < labels.size(); ++i)
                if (labels[i].contains(x, y)) {
                    ++ink[i];
                    inLabel = true;
                }
            ASSERT_TRUE(inLabel) << "lettering outside its label at " << x << "," << y;
        }
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_GT(ink[i], 40) << "label " << i << " is missing";
}

// Dark letters on mid-grey stone read poorly on their own: each label's strokes carry a lit edge,
// near white, below and right of the ink, inside the label's bounds grown by that one pixel.
TEST_F(BoardPicture, LabelsHaveALitEdgeUnderTheirStrokes) {
    const std::vector<QRect> labels = {QRect(QPoint(282, 14), QPoint(346, 23)), QRect(QPoint(281, 62), QPoint(333, 72)),
                                       QRect(QPoint(281, 110), QPoint(351, 122)),
                                       QRect(QPoint(281, 163), QPoint(380, 174))};
    for (const QRect& label : labels) {
        SCOPED_TRACE(label.top());
        int ink = 0;
        int lit = 0;
        int litUnderInk = 0;
        // Grown only to the right and down, because a lit edge shifted by one pixel can leave the
        // label on those two sides only.
        const QRect around = label.adjusted(0, 0, 1, 1);
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const int l = Luma(img.pixel(x, y));
                ink += l < 40;
                if (l <= 200) continue;
                ++lit;
                // Looks one pixel up and to the left, where the stroke casting this lit pixel must
                // be. The limit is 80 here and 40 for ink, so softer stroke edges count too.
                litUnderInk += Luma(img.pixel(x - 1, y - 1)) < 80;
            }
        // With 400 ink pixels at least 101 lit ones are needed. An area with no lit pixels fails
        // both checks.
        EXPECT_GT(lit * 4, ink) << "too little lit edge for the ink";
        EXPECT_GT(litUnderInk * 2, lit) << "the lit edge is not under the strokes";
    }
}

// The stone is grey-blue; coloured pixels belong to the emblem, and only inside its area.
TEST_F(BoardPicture, EmblemStaysInsideItsArea) {
    const QRect emblem(QPoint(289, 318), QPoint(400, 395));
    int inside = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 420; ++x)
            if (Colourful(img.pixel(x, y))) {
                ASSERT_TRUE(emblem.contains(x, y)) << "colour outside the emblem at " << x << "," << y;
                ++inside;
            }
    // Without this minimum, a picture with no emblem at all would pass the loop above.
    EXPECT_GT(inside, 300) << "the emblem is there";
}

TEST_F(BoardPicture, GroundIsBlueGreyStone) {
    // Sampled away from boxes, labels and emblem.
    long r = 0, g = 0, b = 0, n = 0;
    // Started at the opposite ends, so the first pixel sets both.
    int darkest = 255, lightest = 0;
    // A strip 13 pixels wide between the well's edge and the emblem, which starts at column 289.
    for (int y = 306; y < 420; ++y)
        for (int x = 276; x < 289; ++x) {
            const QRgb c = img.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
            darkest = std::min(darkest, Luma(c));
            lightest = std::max(lightest, Luma(c));
        }
    EXPECT_GT(b / n, r / n + 10) << "blue-grey";
    EXPECT_GT(g / n, 70);
    EXPECT_LT(g / n, 170);
    EXPECT_GT(lightest - darkest, 30) << "a texture, not a flat fill";
}

TEST(RecordsPicture, PanelsAreBlackWhereTheLabelsGo) {
    const QImage img = LoadImage(QStringLiteral("images/SCORES.bmp"));
    ASSERT_EQ(img.size(), QSize(396, 327));
    ExpectBlack(img, QRect(158, 8, 80, 20), "Level");
    ExpectBlack(img, QRect(QPoint(16, 45), QPoint(382, 57)), "headings");
    // Rows are 14 pixels high at a pitch of 16: row 0 is 72 to 85 and row 9 is 216 to 229. The two
    // lines between rows are not checked.
    for (int r = 0; r < 10; ++r) ExpectBlack(img, QRect(QPoint(16, 72 + 16 * r), QPoint(382, 72 + 16 * r + 13)), "row");
    ExpectBlack(img, QRect(88, 259, 54, 16), "EasyLevel");
    ExpectBlack(img, QRect(172, 259, 60, 16), "NormalLevel");
    ExpectBlack(img, QRect(262, 259, 62, 16), "HardLevel");
    ExpectBlack(img, QRect(92, 290, 230, 16), "Clear");
    // Framed: the pixels just outside each panel's black are not black.
    for (const QPoint& p :
         {QPoint(147, 20), QPoint(9, 150), QPoint(387, 150), QPoint(200, 242), QPoint(68, 270), QPoint(327, 298)})
        EXPECT_FALSE(IsBlack(img.pixel(p))) << "frame at " << p.x() << "," << p.y();
    // The bar between the headings and the rows.
    bool bar = false;
    // One bright pixel in the range is enough, so the bar may move a little. Rows 54 to 57 must be
    // black for the headings, which leaves 58 to 70 for it.
    for (int y = 54; y <= 70; ++y) bar |= Luma(img.pixel(200, y)) > 120;
    EXPECT_TRUE(bar);
}

TEST(DialogPicture, PanelIsBlackBehindTheOkLabel) {
    const QImage img = LoadImage(QStringLiteral("images/DIALOG.bmp"));
    ASSERT_EQ(img.size(), QSize(180, 100));
    ExpectBlack(img, QRect(79, 64, 21, 16), "OkLabel");
    // The label's rectangle starts at row 64, two rows above this one, so neither check covers the
    // other.
    ExpectBlack(img, QRect(QPoint(40, 66), QPoint(140, 79)), "panel");
    for (const QPoint& p : {QPoint(31, 72), QPoint(149, 72), QPoint(90, 60), QPoint(90, 85)})
        EXPECT_FALSE(IsBlack(img.pixel(p))) << "frame at " << p.x() << "," << p.y();
    EXPECT_FALSE(IsBlack(img.pixel(5, 5))) << "stone around it";
}

TEST(AboutPicture, OkFieldIsBlackAndBevelledOnMarble) {
    const QImage img = LoadImage(QStringLiteral("images/ABOUT.bmp"));
    ASSERT_EQ(img.size(), QSize(220, 200));
    ExpectBlack(img, QRect(99, 162, 21, 16), "OkLabel");
    ExpectBlack(img, QRect(QPoint(75, 160), QPoint(145, 180)), "OK field");
    EXPECT_GT(Luma(img.pixel(71, 170)), Luma(img.pixel(149, 170))) << "lit from the top left";
    EXPECT_GT(Luma(img.pixel(110, 156)), Luma(img.pixel(110, 184)));
    // White joints between the marble tiles, and no black outside the field.
    int white = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 220; ++x) {
            white += Luma(img.pixel(x, y)) > 230;
            // The excluded rectangle is the field with its bevel, four pixels larger on each side
            // than the black area checked above.
            if (!QRect(QPoint(71, 156), QPoint(149, 184)).contains(x, y)) {
                ASSERT_GT(Luma(img.pixel(x, y)), 8) << "black at " << x << "," << y;
            }
        }
    EXPECT_GT(white, 600);
}

}  // namespace
