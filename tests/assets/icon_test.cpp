// icon_test.cpp: the program icon in its 16-colour form and the desktop sizes.
#include "asset_files.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

using namespace asset_testing;

namespace {

// Checks the icon file at two levels, raw bytes and Qt's decoded image, and then the separate PNG
// and SVG drawings. ReadIconDir turns the raw directory into entries; the first test picks the 32
// by 32, 4-bit one and follows its offset to the bitmap header. The second test reads the desktop
// files and shares no state with the first.
struct IconDirEntry {
    int width, height, colours, bits;
    uint32_t size, offset;
};

std::vector<IconDirEntry> ReadIconDir(const QByteArray& ico) {
    std::vector<IconDirEntry> entries;
    // An icon file starts with the words 0 and 1; other input gives an empty list, which the
    // caller reports.
    if (Le16(ico, 0) != 0 || Le16(ico, 2) != 1) return entries;
    for (int i = 0; i < Le16(ico, 4); ++i) {
        // A 6-byte head comes before entries of 16 bytes, so entry 2 starts at byte 38.
        const qsizetype at = 6 + 16 * i;
        const auto byteAt = [&](qsizetype k) { return int(uint8_t(ico[at + k])); };
        // A size byte of 0 means 256, which does not fit in a byte.
        entries.push_back({byteAt(0) ? byteAt(0) : 256, byteAt(1) ? byteAt(1) : 256, byteAt(2), Le16(ico, at + 6),
                           Le32(ico, at + 8), Le32(ico, at + 12)});
    }
    return entries;
}

TEST(ProgramIcon, HoldsA32By32SixteenColourImage) {
    const QByteArray ico = ReadResource(QStringLiteral("icons/MAINICON.ico"));
    const std::vector<IconDirEntry> entries = ReadIconDir(ico);
    ASSERT_FALSE(entries.empty()) << "not an icon file";
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const IconDirEntry& e) { return e.width == 32 && e.height == 32 && e.bits == 4; });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->colours, 16);
    EXPECT_LE(qsizetype(it->offset + it->size), ico.size());
    EXPECT_EQ(Le32(ico, it->offset), 40u) << "a bitmap entry, as every icon reader knows it";
    EXPECT_EQ(Le32(ico, it->offset + 8), 64u) << "colour and mask halves";
    EXPECT_EQ(Le16(ico, it->offset + 14), 4);

    // Qt reads it, and it shows coloured pieces with grey rims on black.
    QBuffer buffer;
    buffer.setData(ico);
    QImageReader reader(&buffer, "ico");
    QImage found;
    // Reading comes before jumping, or the first image would be skipped. If several are 32 by 32,
    // the last is kept.
    do {
        const QImage img = reader.read();
        if (img.size() == QSize(32, 32)) found = img;
    } while (reader.jumpToNextImage());
    ASSERT_FALSE(found.isNull()) << reader.errorString().toStdString();
    // Alpha is forced to opaque so that pixels differing only in transparency count as one colour.
    std::set<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours.insert(found.pixel(x, y) | 0xff000000);
    EXPECT_LE(colours.size(), 16u);
    for (QRgb c :
         {qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)})
        EXPECT_TRUE(colours.count(c)) << std::hex << c;
    EXPECT_EQ(found.pixel(28, 4) | 0xff000000, qRgb(0, 0, 0)) << "an empty corner shows the black ground";
}

TEST(ProgramIcon, DesktopSizesAndScalableForm) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage img = LoadImage(QStringLiteral("icons/morvanta-%1.png").arg(size));
        ASSERT_EQ(img.size(), QSize(size, size));
        const QRgb corner = img.pixel(size - 2, 1);
        EXPECT_EQ(corner | 0xff000000, qRgb(0, 0, 0)) << "the same drawing in every size";
        EXPECT_GT(qRed(img.pixel(size / 8, size / 8)), 200) << "the red piece in the top left";
    }
    QXmlStreamReader svg(ReadResource(QStringLiteral("icons/morvanta.svg")));
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QLatin1String("svg"));
    EXPECT_EQ(svg.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 256 256"));
    int shapes = 0;
    // The root is already consumed and is not counted. atEnd also turns true on a parse error, so
    // hasError is asked after the loop.
    while (!svg.atEnd())
        if (svg.readNext() == QXmlStreamReader::StartElement) ++shapes;
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_GT(shapes, 20);
}

}  // namespace
