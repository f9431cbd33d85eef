// asset_files.h: reading the committed assets for the checks.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace asset_testing {

QString ResourcePath(const QString& relative);
QByteArray ReadResource(const QString& relative);
QImage LoadImage(const QString& relative);

// The fields of a BMP header that the game relies on.
struct BmpHeader {
    bool valid = false;
    int32_t width = 0;
    int32_t height = 0;  // positive: stored bottom-up
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t paletteEntries = 0;  // as stored between the header and the pixels
};
BmpHeader ReadBmpHeader(const QByteArray& bytes);

uint32_t Le32(const QByteArray& bytes, qsizetype at);
uint16_t Le16(const QByteArray& bytes, qsizetype at);

int Luma(QRgb c);  // 0..255, Rec. 601 weights

}  // namespace asset_testing
