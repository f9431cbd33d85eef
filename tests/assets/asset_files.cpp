// asset_files.cpp: file access and header parsing shared by the asset checks.
#include "asset_files.h"

#include <QFile>

namespace asset_testing {

// Finds assets under the compiled-in resource folder and decodes little-endian fields from their
// bytes, with failures showing as empty or default values.
QString ResourcePath(const QString& relative) { return QStringLiteral(MORVANTA_RESOURCES_DIR "/") + relative; }

QByteArray ReadResource(const QString& relative) {
    QFile f(ResourcePath(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QImage LoadImage(const QString& relative) { return QImage(ResourcePath(relative)); }

// Going through uint8_t stops a byte of 0x80 or more from sign-extending into the high half.
uint16_t Le16(const QByteArray& bytes, qsizetype at) {
    if (at + 2 > bytes.size()) return 0;
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t Le32(const QByteArray& bytes, qsizetype at) { return Le16(bytes, at) | uint32_t(Le16(bytes, at + 2)) << 16; }

BmpHeader ReadBmpHeader(const QByteArray& bytes) {
    BmpHeader h;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Le32(bytes, 14) != 40) return h;
    // On a size mismatch only valid stays false; the fields below are still filled.
    h.valid = Le32(bytes, 2) == uint32_t(bytes.size());
    h.width = int32_t(Le32(bytes, 18));
    h.height = int32_t(Le32(bytes, 22));
    h.bitsPerPixel = Le16(bytes, 28);
    h.compression = Le32(bytes, 30);
    // Four bytes per entry: pixels starting at 1078 give (1078 - 54) / 4 = 256.
    h.paletteEntries = (Le32(bytes, 10) - 54) / 4;
    return h;
}

// The weights sum to 1000, so white gives exactly 255.
int Luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

}  // namespace asset_testing
