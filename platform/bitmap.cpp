// bitmap.cpp: looking up image resources by name, and reading them without an image plugin.
#include "platform/bitmap.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QtEndian>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/error.h"
#include "platform/texts.h"

namespace platform {

namespace {

const QString ImageFolder = QStringLiteral(":/images");

quint32 Le32(const uchar* p) { return p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24; }
quint16 Le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }

// A device-independent bitmap: a BITMAPINFOHEADER, its colour table and its rows, uncompressed.
// In an icon the height counts the transparency mask as well, which follows the colour rows.
QImage DecodeDib(const uchar* dib, qsizetype size, bool iconMask, BitmapDecoding decoding) {
    if (size < 40 || Le32(dib) < 40) return {};
    const qint32 width = static_cast<qint32>(Le32(dib + 4));
    qint32 height = static_cast<qint32>(Le32(dib + 8));
    const int bits = Le16(dib + 14);
    const quint32 compression = Le32(dib + 16);
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (iconMask) height /= 2;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || compression != 0) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};

    const qsizetype headerSize = Le32(dib);
    qsizetype colours = bits <= 8 ? Le32(dib + 32) : 0;
    if (bits <= 8 && (colours == 0 || colours > (1 << bits))) colours = 1 << bits;
    const uchar* table = dib + headerSize;
    const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
    const qsizetype maskStride = (qsizetype(width) + 31) / 32 * 4;
    const uchar* pixels = table + 4 * colours;
    const qsizetype needed = headerSize + 4 * colours + stride * height + (iconMask ? maskStride * height : 0);
    if (size < needed) return {};

    QRgb palette[256];
    for (qsizetype i = 0; i < colours; ++i) palette[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    QImage image(width, height, iconMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    // The other window pictures are 24-bit: one straight copy per pixel, not the general
    // loop's choice of depth and mask for each.
    if (bits == 24 && !iconMask && decoding == BitmapDecoding::Fastest) {
        for (qint32 y = 0; y < height; ++y) {
            const uchar* from = pixels + stride * (topDown ? y : height - 1 - y);
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Blue, green, red in a row are the low three bytes of a little-endian word: one load
            // per pixel, where the fourth byte read still lies in the row. The last one is built.
            qint32 x = 0;
            if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                for (; x + 1 < width; ++x, from += 3) {
                    quint32 word;
                    std::memcpy(&word, from, sizeof word);
                    to[x] = 0xff000000u | word;
                }
            }
            for (; x < width; ++x, from += 3)
                to[x] = 0xff000000u | quint32(from[2]) << 16 | quint32(from[1]) << 8 | from[0];
        }
        return image;
    }
    // The board and its cells are stored with 32 bits, top down: each row already is a row of the
    // image, save the fourth byte, which is forced opaque; a loop the compiler widens.
    if (bits == 32 && topDown && !iconMask && decoding == BitmapDecoding::Fastest) {
        for (qint32 y = 0; y < height; ++y) {
            const uchar* from = pixels + stride * y;
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (qint32 x = 0; x < width; ++x) {
                quint32 word;
                std::memcpy(&word, from + 4 * x, sizeof word);
                to[x] = qFromLittleEndian(word) | 0xff000000u;
            }
        }
        return image;
    }
    const uchar* mask = pixels + stride * height;
    for (qint32 y = 0; y < height; ++y) {
        const qint32 fileRow = topDown ? y : height - 1 - y;
        const uchar* from = pixels + stride * fileRow;
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (qint32 x = 0; x < width; ++x) {
            switch (bits) {
            case 24: to[x] = qRgb(from[3 * x + 2], from[3 * x + 1], from[3 * x]); break;
            case 32: to[x] = qRgb(from[4 * x + 2], from[4 * x + 1], from[4 * x]); break;
            case 8: to[x] = palette[from[x] % colours]; break;
            case 4: to[x] = palette[((x & 1) ? from[x / 2] & 15 : from[x / 2] >> 4) % colours]; break;
            default: to[x] = palette[((from[x / 8] >> (7 - x % 8)) & 1) % colours]; break;
            }
            if (iconMask && (mask[maskStride * fileRow + x / 8] >> (7 - x % 8)) & 1) to[x] = 0;
        }
    }
    return image;
}

// The resource's bytes without a copy when they are stored uncompressed, as ours are.
QByteArray ResourceBytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    return resource.uncompressedData();
}

// The resources lie in the program's read-only data: once a picture is decoded its file's bytes
// are not needed again until it is read anew, and the system can take back their pages; it reads
// them from the program file again if they are touched.
void ReleasePages(const QByteArray& bytes) {
#if defined(__linux__)
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<quintptr>(bytes.constData()) + page - 1) / page * page;
    const auto end = (reinterpret_cast<quintptr>(bytes.constData()) + bytes.size()) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    Q_UNUSED(bytes);
#endif
}

}  // namespace

QImage ReadImageResource(const QString& path) {
    const QByteArray bytes = ResourceBytes(path);
    const QImage image = DecodeBitmapFile(bytes);
    if (image.isNull()) return QImage(path).convertToFormat(QImage::Format_RGB32);
    if (QResource(path).compressionAlgorithm() == QResource::NoCompression) ReleasePages(bytes);
    return image;
}

QSize BitmapFileSize(const QString& path) {
    const QByteArray bytes = ResourceBytes(path);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M') return {};
    const qint32 width = static_cast<qint32>(Le32(data + 18));
    const qint32 height = static_cast<qint32>(Le32(data + 22));
    return QSize(width, height < 0 ? -height : height);
}

QString FindImageResource(const QString& name) {
    // Ours are stored under their names in capitals: found without listing the folder.
    const QString usual = ImageFolder + QLatin1Char('/') + name.toUpper() + QStringLiteral(".bmp");
    if (QResource(usual).isValid()) return usual;
    const QFileInfoList files = QDir(ImageFolder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files)
        if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return file.filePath();
    return {};
}

Error ImageResourceMissing(const QString& name) { return Error(QString::fromUtf8(ResourceMissingError).arg(name)); }

QImage DecodeBitmapFile(const QByteArray& bytes, BitmapDecoding decoding) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M') return {};
    return DecodeDib(data + 14, bytes.size() - 14, false, decoding);
}

QImage ReadIconImage(const QString& path, int side) {
    const QByteArray bytes = ResourceBytes(path);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 6 || Le16(data) != 0 || Le16(data + 2) != 1) return {};
    const int count = Le16(data + 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const uchar* entry = data + 6 + 16 * i;
        const int width = entry[0] ? entry[0] : 256;
        const int height = entry[1] ? entry[1] : 256;
        const quint32 length = Le32(entry + 8);
        const quint32 offset = Le32(entry + 12);
        if (width != side || height != side || offset > quint32(bytes.size()) || length > bytes.size() - offset)
            continue;
        const QImage image = DecodeDib(data + offset, length, true, BitmapDecoding::General);
        if (image.size() == QSize(side, side)) return image;
    }
    return {};
}

void Bitmap::LoadFromResourceName(const QString& name) {
    const QString path = FindImageResource(name);
    const QByteArray bytes = path.isEmpty() ? QByteArray() : ResourceBytes(path);
    QImage loaded = DecodeBitmapFile(bytes);
    // Any other kind of file still loads, through Qt's readers.
    if (loaded.isNull() && !bytes.isEmpty()) loaded.loadFromData(bytes);
    if (loaded.isNull()) throw ImageResourceMissing(name);
    image_ = loaded.convertToFormat(QImage::Format_RGB32);
}

}  // namespace platform
