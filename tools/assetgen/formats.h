// formats.h: byte-exact writers for the file formats the game ships (BMP, ICO, WAV).
// Written by hand so that depth, palette size and header fields never depend on a library's choices.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QVector>

#include <cstdint>
#include <vector>

namespace assetgen {

// 24 bits per pixel, bottom-up, no compression.
QByteArray EncodeBmp24(const QImage& image);

// 32 bits per pixel, top-down, no compression, the fourth byte of each pixel 255: each row is
// already the pixels of a Format_RGB32 image, so the game copies it instead of decoding it.
QByteArray EncodeBmp32(const QImage& image);

// 8 bits per pixel with a full 256-entry palette; indices are taken from an Indexed8 image.
QByteArray EncodeBmp8(const QImage& indexed);

// One icon entry: a 4-bit image with a 16-colour table, or a 32-bit image with alpha.
struct IconEntry {
    QImage image;  // Format_Indexed8 with at most 16 colours for 4-bit entries, ARGB32 otherwise
    int bitsPerPixel = 4;
};
QByteArray EncodeIco(const std::vector<IconEntry>& entries);

// 16-bit signed PCM, mono.
QByteArray EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace assetgen
