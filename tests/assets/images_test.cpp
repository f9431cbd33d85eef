// images_test.cpp: the cell and digit images and the depth of every picture, as the board view loads them.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>

using namespace asset_testing;

namespace {

// Compares the bitmaps with a table of expected formats, then checks what the block and digit
// images show. The format test reads the raw header first and then loads the same file through Qt,
// since a decoded image no longer tells row order or compression. The block tests split a 20 by 20
// cell into a 12 by 12 face and a 4-pixel border and measure both against Faces, which is indexed
// by block number. The digit tests rely on grey pixels, so one channel is enough to compare them.
struct Format {
    const char* file;
    int width;
    int height;
    int bits;
};

QString BlockFile(int i) { return QStringLiteral("images/BLOCK%1.bmp").arg(i); }
QString DigitFile(int d) { return QStringLiteral("images/NUMBER%1.bmp").arg(d); }

std::vector<Format> AllBitmaps() {
    // Format keeps bare pointers into these byte arrays. They are static so that the pointers
    // still hold after the function returns; a local array would leave them dangling.
    static const std::array<QByteArray, 19> names = [] {
        std::array<QByteArray, 19> n;
        for (int i = 0; i < 9; ++i) n[size_t(i)] = BlockFile(i).toLatin1();
        for (int d = 0; d < 10; ++d) n[size_t(9 + d)] = DigitFile(d).toLatin1();
        return n;
    }();
    std::vector<Format> list;
    // The board and its cells are read at start: 32 bits stored top down (a negative height), each
    // row as the game holds it in memory.
    for (int i = 0; i < 9; ++i) list.push_back({names[size_t(i)].constData(), 20, -20, 32});
    // A positive height means rows stored bottom up, unlike the blocks above. 8 bits a pixel means
    // the colours come from a palette.
    for (int d = 0; d < 10; ++d) list.push_back({names[size_t(9 + d)].constData(), 20, 20, 8});
    list.push_back({"images/MAIN.bmp", 420, -420, 32});
    list.push_back({"images/SCORES.bmp", 396, 327, 24});
    list.push_back({"images/DIALOG.bmp", 180, 100, 24});
    list.push_back({"images/ABOUT.bmp", 220, 200, 24});
    return list;
}

TEST(Bitmaps, HaveTheirSizeDepthAndPalette) {
    for (const Format& f : AllBitmaps()) {
        SCOPED_TRACE(f.file);
        const QByteArray bytes = ReadResource(QString::fromLatin1(f.file));
        const BmpHeader h = ReadBmpHeader(bytes);
        ASSERT_TRUE(h.valid) << "not a complete BMP with a 40-byte header";
        EXPECT_EQ(h.width, f.width);
        EXPECT_EQ(h.height, f.height);
        EXPECT_EQ(h.bitsPerPixel, f.bits);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.paletteEntries, f.bits == 8 ? 256u : 0u);
        if (f.bits == 8) {
            // Byte 46 is the colour count of the 40-byte header: 14 bytes of file header plus 32.
            EXPECT_EQ(Le32(bytes, 46), 256u) << "colours used";
        }
        const QImage img = LoadImage(QString::fromLatin1(f.file));
        ASSERT_FALSE(img.isNull()) << "Qt cannot read it";
        // Qt reports a positive height whichever way the rows are stored, so -20 in the table is
        // compared as 20.
        EXPECT_EQ(img.size(), QSize(f.width, std::abs(f.height)));
        if (f.bits == 32) {
            // Byte 10 holds the offset of the pixels. Rows of 32-bit pixels need no padding, so
            // steps of 4 stay on the fourth byte through the whole file: with pixels from byte 54,
            // it looks at 57, 61, 65 and so on.
            for (qsizetype at = Le32(bytes, 10) + 3; at < bytes.size(); at += 4)
                ASSERT_EQ(uint8_t(bytes[at]), 255u) << "the fourth byte of the pixel at " << at;
        }
    }
}

// The face colours the rules' nine cell colours are painted with.
constexpr std::array<QRgb, 9> Faces = {
    qRgb(254, 0, 0),   qRgb(0, 2, 255),   qRgb(1, 255, 102), qRgb(255, 255, 0),   qRgb(151, 0, 255),
    qRgb(0, 204, 253), qRgb(254, 153, 0), qRgb(254, 1, 205), qRgb(255, 255, 255),
};

enum class Edge { Top, Left, Bottom, Right };

// The middle of each 4-pixel border strip, away from the mitred corners.
std::vector<QPoint> Strip(Edge e) {
    // Gives 4 by 12 = 48 points an edge. d counts inward from the rim, so for Bottom d = 0 is row
    // 19 and d = 3 is row 16. t stays within 4 to 15, because the corner squares are shared by two
    // edges of different brightness.
    std::vector<QPoint> pts;
    for (int d = 0; d < 4; ++d)
        for (int t = 4; t < 16; ++t) {
            switch (e) {
            case Edge::Top: pts.emplace_back(t, d); break;
            case Edge::Left: pts.emplace_back(d, t); break;
            case Edge::Bottom: pts.emplace_back(t, 19 - d); break;
            case Edge::Right: pts.emplace_back(19 - d, t); break;
            }
        }
    return pts;
}

TEST(Blocks, FaceIsExactlyTheCellColour) {
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(BlockFile(i).toStdString());
        const QImage img = LoadImage(BlockFile(i));
        ASSERT_EQ(img.size(), QSize(20, 20));
        // Columns and rows 4 to 15 are the face, 144 pixels. The mask drops alpha, so only the
        // colour has to match.
        for (int y = 4; y < 16; ++y)
            for (int x = 4; x < 16; ++x)
                ASSERT_EQ(img.pixel(x, y) & 0xffffff, Faces[size_t(i)] & 0xffffff) << "at " << x << "," << y;
    }
}

TEST(Blocks, BevelIsLightTopLeftAndDarkBottomRight) {
    // Stops before block 8: its face is pure white, so no border could be lighter. That block has
    // its own test.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(BlockFile(i).toStdString());
        const QImage img = LoadImage(BlockFile(i));
        const int face = Luma(Faces[size_t(i)]);
        for (Edge e : {Edge::Top, Edge::Left})
            for (const QPoint& p : Strip(e))
                ASSERT_GT(Luma(img.pixel(p)), face) << "light side at " << p.x() << "," << p.y();
        for (Edge e : {Edge::Bottom, Edge::Right})
            for (const QPoint& p : Strip(e))
                ASSERT_LT(Luma(img.pixel(p)), face) << "dark side at " << p.x() << "," << p.y();
        // The top edge catches the most light, the bottom edge the least.
        EXPECT_GT(Luma(img.pixel(10, 0)), Luma(img.pixel(0, 10)));
        EXPECT_LT(Luma(img.pixel(10, 19)), Luma(img.pixel(19, 10)));
    }
}

TEST(Blocks, WhiteBlockIsShadedOnlyBottomAndRight) {
    const QImage img = LoadImage(BlockFile(8));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const QRgb c = img.pixel(x, y);
            // The right and bottom strips, including the corners they share with the light sides;
            // the next line takes the light part of those corners back out.
            const bool shaded = x >= 16 || y >= 16;
            // The two mixed corners are split along their diagonal. At x = 2 the left side stays
            // white down to y = 17, since 19 - 2 = 17, and (2, 18) already belongs to the shaded
            // bottom.
            const bool onLightSide = (x < 4 && y <= 19 - x) || (y < 4 && x <= 19 - y);
            if (!shaded || onLightSide) {
                ASSERT_EQ(c & 0xffffff, 0xffffffu) << "at " << x << "," << y;
            } else {
                ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "grey at " << x << "," << y;
                ASSERT_LT(qRed(c), 235) << "at " << x << "," << y;
                ASSERT_GT(qRed(c), 60) << "at " << x << "," << y;
            }
        }
}

TEST(Digits, AreWhiteSmoothedWithFewGreysOnBlack) {
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(DigitFile(d).toStdString());
        const QImage img = LoadImage(DigitFile(d));
        // Asks for the palette form to survive loading; pixel() still returns the looked-up
        // colour, so the checks below work on real tones.
        ASSERT_EQ(img.format(), QImage::Format_Indexed8);
        std::set<int> tones;
        int white = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const QRgb c = img.pixel(x, y);
                ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "grey at " << x << "," << y;
                tones.insert(qRed(c));
                white += qRed(c) == 255;
                // A black margin keeps neighbouring digits apart.
                if (x == 0 || y == 0 || x == 19 || y == 19) {
                    ASSERT_EQ(qRed(c), 0) << "margin at " << x << "," << y;
                }
            }
        EXPECT_GE(white, 12) << "the digit's stems are white";
        EXPECT_TRUE(tones.count(0) && tones.count(255));
        // Black and white are required above, so a third tone means at least one grey between
        // them.
        EXPECT_GE(tones.size(), 3u) << "smoothed";
        EXPECT_LE(tones.size(), 8u) << "only a few grey tones";
    }
}

TEST(Digits, AllTenDifferClearly) {
    std::array<QImage, 10> digits;
    for (int d = 0; d < 10; ++d) digits[size_t(d)] = LoadImage(DigitFile(d));
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            // Counts pixels whose red values lie more than 100 apart, so slight differences in
            // smoothing do not make two digits count as distinct. With b starting at a + 1, the 45
            // pairs are compared once each.
            int differing = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    differing +=
                        std::abs(qRed(digits[size_t(a)].pixel(x, y)) - qRed(digits[size_t(b)].pixel(x, y))) > 100;
            EXPECT_GE(differing, 12) << "digits " << a << " and " << b << " look alike";
        }
}

}  // namespace
