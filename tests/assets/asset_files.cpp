// asset_files.cpp: file access and header parsing shared by the asset checks.
#include "asset_files.h"

#include <QFile>

namespace asset_testing {

QString resourcePath(const QString &relative) { return QStringLiteral(MORVANTA_RESOURCES_DIR "/") + relative; }

QByteArray readResource(const QString &relative)
{
    QFile f(resourcePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage loadImage(const QString &relative) { return QImage(resourcePath(relative)); }

uint16_t le16(const QByteArray &bytes, qsizetype at)
{
    if (at + 2 > bytes.size())
        return 0;
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t le32(const QByteArray &bytes, qsizetype at) { return le16(bytes, at) | uint32_t(le16(bytes, at + 2)) << 16; }

BmpHeader readBmpHeader(const QByteArray &bytes)
{
    BmpHeader h;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le32(bytes, 14) != 40)
        return h;
    h.valid = le32(bytes, 2) == uint32_t(bytes.size());
    h.width = int32_t(le32(bytes, 18));
    h.height = int32_t(le32(bytes, 22));
    h.bitsPerPixel = le16(bytes, 28);
    h.compression = le32(bytes, 30);
    h.paletteEntries = (le32(bytes, 10) - 54) / 4;
    return h;
}

int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

} // namespace asset_testing
