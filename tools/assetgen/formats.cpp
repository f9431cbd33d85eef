// formats.cpp: BMP, ICO and WAV encoders.
#include "formats.h"

namespace assetgen {
namespace {

// Builds whole files in memory as byte arrays and leaves saving them to the caller. Numbers wider
// than a byte go out low byte first through Put16 and Put32, whatever the machine's own byte
// order. Sizes and offsets are computed from the dimensions before the data is appended, so those
// sums must agree exactly with what the pixel, palette and mask loops write. Icon images reuse the
// bitmap info header and are encoded before the directory, which needs their lengths.
void Put16(QByteArray& out, uint32_t v) {
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void Put32(QByteArray& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Bitmap rows must take a multiple of four bytes: 10 pixels of 24 bits make 30 bytes and are
// padded to 32.
int PaddedRow(int bytes) { return (bytes + 3) & ~3; }

// 2835 pixels per metre is 72 dots per inch, the value most tools write.
constexpr uint32_t PixelsPerMetre = 2835;

// The fields add up to the 40 bytes announced first. A negative height survives the cast as two's
// complement, and imageBytes has to include the row padding.
void PutInfoHeader(QByteArray& out, int width, int height, int bits, uint32_t imageBytes, uint32_t colours) {
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, PixelsPerMetre);
    Put32(out, PixelsPerMetre);
    Put32(out, colours);
    Put32(out, 0);
}

void PutPixels24(QByteArray& out, const QImage& image) {
    const int row = PaddedRow(image.width() * 3);
    for (int y = image.height() - 1; y >= 0; --y) {
        int written = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            written += 3;
        }
        for (; written < row; ++written) out.append('\0');
    }
}

// Missing entries become black so that the table has the exact length the header and offsets count
// on; entries beyond that number are dropped.
void PutPalette(QByteArray& out, const QVector<QRgb>& table, int entries) {
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
}

// One bit per pixel, the leftmost in the high bit, and a set bit means transparent: pixel 10 is
// 0x20 in the second byte of its row. Formats other than ARGB32 give a mask of zeros, fully
// opaque.
void PutAndMask(QByteArray& out, const QImage& image) {
    const int row = PaddedRow((image.width() + 7) / 8);
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray bits(row, '\0');
        if (image.format() == QImage::Format_ARGB32) {
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) < 128) bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(bits);
    }
}

QByteArray IconImage(const IconEntry& entry) {
    const QImage& img = entry.image;
    QByteArray out;
    const int w = img.width();
    const int h = img.height();
    if (entry.bitsPerPixel == 4) {
        const int row = PaddedRow((w + 1) / 2);
        const int andRow = PaddedRow((w + 7) / 8);
        // The height is doubled because it covers the colour rows and the mask rows together. A 16
        // by 16 icon needs 8 + 4 bytes per row, so 192 bytes follow the palette.
        PutInfoHeader(out, w, 2 * h, 4, uint32_t((row + andRow) * h), 16);
        PutPalette(out, img.colorTable(), 16);
        for (int y = h - 1; y >= 0; --y) {
            QByteArray bits(row, '\0');
            for (int x = 0; x < w; ++x) {
                // Two pixels share a byte, the even one in the high half; masking the index keeps
                // a larger value from spilling into its neighbour.
                const int index = img.pixelIndex(x, y) & 0x0f;
                bits[x / 2] = char(bits[x / 2] | (x % 2 == 0 ? index << 4 : index));
            }
            out.append(bits);
        }
    } else {
        const int andRow = PaddedRow((w + 7) / 8);
        PutInfoHeader(out, w, 2 * h, 32, uint32_t((w * 4 + andRow) * h), 0);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = img.pixel(x, y);
                out.append(char(qBlue(c)));
                out.append(char(qGreen(c)));
                out.append(char(qRed(c)));
                out.append(char(qAlpha(c)));
            }
    }
    PutAndMask(out, img);
    return out;
}

}  // namespace

QByteArray EncodeBmp24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const uint32_t pixelBytes = uint32_t(PaddedRow(rgb.width() * 3) * rgb.height());
    QByteArray out;
    out.append("BM");
    Put32(out, 14 + 40 + pixelBytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, rgb.width(), rgb.height(), 24, pixelBytes, 0);
    PutPixels24(out, rgb);
    return out;
}

QByteArray EncodeBmp32(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const uint32_t pixelBytes = uint32_t(4 * rgb.width() * rgb.height());
    QByteArray out;
    out.append("BM");
    Put32(out, 14 + 40 + pixelBytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    // A negative height: the rows are stored from the top.
    PutInfoHeader(out, rgb.width(), -rgb.height(), 32, pixelBytes, 0);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(0xff));
        }
    return out;
}

// The image must already be indexed, since its indices and colour table are written without
// conversion.
QByteArray EncodeBmp8(const QImage& indexed) {
    const uint32_t pixelBytes = uint32_t(PaddedRow(indexed.width()) * indexed.height());
    // The pixels begin after both headers and 256 palette entries of four bytes, at 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    QByteArray out;
    out.append("BM");
    Put32(out, offset + pixelBytes);
    Put32(out, 0);
    Put32(out, offset);
    PutInfoHeader(out, indexed.width(), indexed.height(), 8, pixelBytes, 256);
    PutPalette(out, indexed.colorTable(), 256);
    const int row = PaddedRow(indexed.width());
    for (int y = indexed.height() - 1; y >= 0; --y) {
        int x = 0;
        for (; x < indexed.width(); ++x) out.append(char(indexed.pixelIndex(x, y)));
        for (; x < row; ++x) out.append('\0');
    }
    return out;
}

QByteArray EncodeIco(const std::vector<IconEntry>& entries) {
    std::vector<QByteArray> images;
    for (const IconEntry& e : entries) images.push_back(IconImage(e));

    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);  // icon, not cursor
    Put16(out, uint32_t(entries.size()));
    // Image data starts after a 6-byte header and 16 bytes per entry: with two entries the first
    // image is at 38 and, if it takes 296 bytes, the second is at 334.
    uint32_t offset = 6 + 16 * uint32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QImage& img = entries[i].image;
        // A size of 256 is stored as 0.
        out.append(char(img.width() >= 256 ? 0 : img.width()));
        out.append(char(img.height() >= 256 ? 0 : img.height()));
        out.append(char(entries[i].bitsPerPixel == 4 ? 16 : 0));
        out.append('\0');
        Put16(out, 1);
        Put16(out, uint32_t(entries[i].bitsPerPixel));
        Put32(out, uint32_t(images[i].size()));
        Put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const QByteArray& img : images) out.append(img);
    return out;
}

QByteArray EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    // The 36 counts the bytes between this field and the samples: 4 for WAVE, 24 for the fmt chunk
    // and 8 for the data header. A thousand samples give 2036.
    Put32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(sampleRate));
    Put32(out, uint32_t(sampleRate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out.append("data");
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

}  // namespace assetgen
