// device_copy.cpp: the bitmap enlarged or resampled to the device's pixels, cell by cell.
#include "platform/device_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Device pixels whose footprint meets the bitmap pixels from..to - 1 along one axis.
std::pair<int, int> DeviceSpan(int from, int to, qreal scale, qreal phase) {
    // Rounded down and up by hand: std::floor and std::ceil are calls into the maths library here.
    const qreal start = from * scale + phase;
    const qreal end = to * scale + phase;
    int first = int(start);
    if (first > start) --first;
    int last = int(end);
    if (last < end) ++last;
    return {first, last};
}

// The colour between p and q, farWeight / 256 of the way to q; two channels per multiplication.
inline QRgb Blend(QRgb p, QRgb q, int farWeight) {
    const quint32 nearWeight = 256 - farWeight;
    const quint32 redBlue = (((p & 0xff00ff) * nearWeight + (q & 0xff00ff) * farWeight + 0x800080) >> 8) & 0xff00ff;
    const quint32 alphaGreen =
        (((p >> 8) & 0xff00ff) * nearWeight + ((q >> 8) & 0xff00ff) * farWeight + 0x800080) & 0xff00ff00;
    return redBlue | alphaGreen;
}

// Each pixel whole times over. At 2 and 3, four pixels at a time where the processor has SSE2.
template <int Whole>
void Widen(const QRgb* from, int pixels, QRgb* to) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= pixels; x += 4, to += 4 * Whole) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        auto* out = reinterpret_cast<__m128i*>(to);
        if constexpr (Whole == 2) {
            _mm_storeu_si128(out, _mm_unpacklo_epi32(four, four));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(four, four));
        } else {
            _mm_storeu_si128(out, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(out + 1, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(out + 2, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
#endif
    for (; x < pixels; ++x, to += Whole) {
        // Read once: a store through to might otherwise change from[x], as far as the compiler knows.
        const QRgb pixel = from[x];
        for (int k = 0; k < Whole; ++k) to[k] = pixel;
    }
}

void Widen(const QRgb* from, int pixels, int whole, QRgb* to) {
    switch (whole) {
    case 2: Widen<2>(from, pixels, to); break;
    case 3: Widen<3>(from, pixels, to); break;
    default:
        for (int x = 0; x < pixels; ++x, to += whole) std::fill(to, to + whole, from[x]);
    }
}

}  // namespace

// A target row is built once per bitmap row and copied to the rows below.
void EnlargeInto(const QImage& bitmap, const QRect& area, int whole, uchar* targetBits, qsizetype targetStride,
                 QPoint corner) {
    const qsizetype sourceStride = bitmap.bytesPerLine();
    const uchar* sourceBits = bitmap.constBits();
    const size_t rowBytes = sizeof(QRgb) * area.width() * whole;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(sourceBits + y * sourceStride) + area.left();
        uchar* first = targetBits + (corner.y() + (y - area.top()) * whole) * targetStride + sizeof(QRgb) * corner.x();
        Widen(from, area.width(), whole, reinterpret_cast<QRgb*>(first));
        for (int k = 1; k < whole; ++k) std::memcpy(first + k * targetStride, first, rowBytes);
    }
}

void DeviceCopy::Make(const QImage& bitmap, qreal scale, QPointF phase) {
    scale_ = scale;
    phase_ = phase;
    whole_ = scale == std::floor(scale) ? int(scale) : 0;
    tiles_.clear();
    nextTile_ = 0;
    if (whole_ > 0) {
        image_ = QImage(bitmap.size() * whole_, QImage::Format_RGB32);
        BringUp(bitmap, bitmap.rect());
        return;
    }
    const auto taps = [scale](int pixels, qreal offset) {
        const int devicePixels = DeviceSpan(0, pixels, scale, offset).second;
        std::vector<Tap> result(devicePixels);
        for (int d = 0; d < devicePixels; ++d) {
            // This device pixel covers the bitmap from a to b, less than one pixel.
            const qreal a = (d - offset) / scale;
            const qreal b = (d + 1 - offset) / scale;
            const int near = int(std::floor(a));
            const qreal beyond = b - (near + 1);
            const int farWeight = beyond > 1e-9 ? int(std::lround(beyond * scale * 256)) : 0;
            const auto clamp = [pixels](int i) { return std::clamp(i, 0, pixels - 1); };
            if (farWeight == 0)
                result[d] = Tap{clamp(near), clamp(near), 0};
            else if (farWeight >= 256)
                result[d] = Tap{clamp(near + 1), clamp(near + 1), 0};
            else
                result[d] = Tap{clamp(near), clamp(near + 1), farWeight};
        }
        return result;
    };
    columnTaps_ = taps(bitmap.width(), phase.x());
    rowTaps_ = taps(bitmap.height(), phase.y());
    image_ = QImage(int(columnTaps_.size()), int(rowTaps_.size()), QImage::Format_RGB32);
    ResampleDevice(bitmap, image_.rect());
}

void DeviceCopy::Drop() {
    image_ = QImage();
    tiles_.clear();
    nextTile_ = 0;
}

void DeviceCopy::BringUp(const QImage& bitmap, const QRect& area) {
    if (whole_ == 0) {
        Resample(bitmap, area);
        return;
    }
    const QRect inside = area & bitmap.rect();
    if (!inside.isEmpty())
        EnlargeInto(bitmap, inside, whole_, image_.bits(), image_.bytesPerLine(), inside.topLeft() * whole_);
}

void Changes::Start(const QImage& bitmap) {
    shown_ = bitmap.copy();
    count_ = 0;
    stale_.clear();
}

void Changes::Stop() {
    shown_ = QImage();
    count_ = 0;
    stale_.clear();
}

void Changes::Unknown(const QRect& area) {
    for (const QRect& s : stale_)
        if (Within(area, s)) return;
    Known(area);
    stale_.push_back(area);
}

void Changes::Known(const QRect& area) {
    stale_.erase(std::remove_if(stale_.begin(), stale_.end(), [&](const QRect& s) { return Within(s, area); }),
                 stale_.end());
}

void Changes::Tidy(const QImage& bitmap) {
    if (stale_.size() <= size_t(MostUnknown)) return;
    // The target shows the bitmap everywhere now: copying it there makes every area known.
    const qsizetype stride = bitmap.bytesPerLine();
    const uchar* nowBits = bitmap.constBits();
    uchar* shownBits = shown_.bits();
    for (const QRect& area : stale_) {
        const qsizetype first = area.top() * stride + area.left() * qsizetype(sizeof(QRgb));
        const size_t rowBytes = area.width() * sizeof(QRgb);
        const uchar* now = nowBits + first;
        uchar* shown = shownBits + first;
        for (int rows = area.height(); rows > 0; --rows, now += stride, shown += stride) CopyRow(shown, now, rowBytes);
    }
    stale_.clear();
}

void Changes::Drawn(const QRect& area) {
    if (shown_.isNull()) return;
    // Drawn over what was drawn since the last paint: it may show what it showed before.
    bool again = false;
    for (int i = 0; i < count_; ++i) {
        if (!Overlap(drawn_[i], area)) continue;
        again_[i] = true;
        if (Within(area, drawn_[i])) return;
        again = true;
    }
    // A piece's cells come column by column: one taller rectangle costs less than its squares.
    if (count_ > 0) {
        QRect& last = drawn_[count_ - 1];
        if (last.left() == area.left() && last.width() == area.width() && last.bottom() + 1 == area.top() &&
            last.height() + area.height() <= TallestMerge) {
            last.setBottom(area.bottom());
            again_[count_ - 1] = again_[count_ - 1] || again;
            return;
        }
    }
    if (count_ == Slots) {
        // The rectangle around them all holds pixels that were not drawn: compared row by row.
        for (int i = 1; i < Slots; ++i) drawn_[0] |= drawn_[i];
        again_[0] = true;
        count_ = 1;
    }
    drawn_[count_] = area;
    again_[count_++] = again;
}

QRect DeviceCopy::OnDevice(const QRect& area) const {
    const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, scale_, phase_.x());
    const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, scale_, phase_.y());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & image_.rect();
}

// The device pixels of a cell or a digit depend on its pixels and on the bitmap pixels just around
// it, and the board is made of few pictures in few neighbourhoods: a piece's cells on black, the
// digits in their boxes. Their resampled device pixels are kept and copied again when the same
// pixels come back at the same place within a device pixel.
void DeviceCopy::Resample(const QImage& bitmap, const QRect& area) {
    const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, scale_, phase_.x());
    const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, scale_, phase_.y());
    const QRect device(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A device pixel that meets the area reaches less than one bitmap pixel beyond it.
    const QRect around = area.adjusted(-1, -1, 1, 1);
    if (area.width() > TileSide || area.height() > TileSide || !Within(around, bitmap.rect()) ||
        !Within(device, image_.rect())) {
        ResampleDevice(bitmap, device & image_.rect());
        return;
    }
    const QRgb* source = reinterpret_cast<const QRgb*>(bitmap.constBits());
    const qsizetype sourceStride = bitmap.bytesPerLine() / sizeof(QRgb);
    const QRgb* sourceCorner = source + around.top() * sourceStride + around.left();
    QRgb* target = reinterpret_cast<QRgb*>(image_.bits());
    const qsizetype targetStride = image_.bytesPerLine() / sizeof(QRgb);
    QRgb* targetCorner = target + device.top() * targetStride + device.left();
    const QPointF phase(left - (area.left() * scale_ + phase_.x()), top - (area.top() * scale_ + phase_.y()));
    const QRgb middle = source[(area.top() + area.height() / 2) * sourceStride + area.left() + area.width() / 2];
    const auto copyRows = [](const QRgb* from, qsizetype fromStride, QRgb* to, qsizetype toStride, QSize size) {
        const size_t rowBytes = sizeof(QRgb) * size.width();
        for (int j = size.height(); j > 0; --j, from += fromStride, to += toStride)
            CopyRow(reinterpret_cast<uchar*>(to), reinterpret_cast<const uchar*>(from), rowBytes);
    };
    const auto sameSource = [&](const Tile& tile) {
        const size_t rowBytes = sizeof(QRgb) * around.width();
        const QRgb* now = sourceCorner;
        const QRgb* kept = tile.source.data.get();
        for (int j = around.height(); j > 0; --j, now += sourceStride, kept += around.width())
            if (!SameRow(reinterpret_cast<const uchar*>(now), reinterpret_cast<const uchar*>(kept), rowBytes))
                return false;
        return true;
    };
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& tile = tiles_[i];
        if (tile.middle != middle || tile.size != area.size() || tile.phase != phase || !sameSource(tile)) continue;
        copyRows(tile.device.data.get(), device.width(), targetCorner, targetStride, device.size());
        // The cells of the piece in play come back with every key: keep them near the front.
        if (i > 0) std::swap(tiles_[i], tiles_[i - 1]);
        return;
    }
    ResampleDevice(bitmap, device);
    if (tiles_.size() < MaxTiles) tiles_.emplace_back();
    Tile& tile = tiles_[nextTile_];
    nextTile_ = (nextTile_ + 1) % MaxTiles;
    tile.size = area.size();
    tile.phase = phase;
    tile.middle = middle;
    copyRows(sourceCorner, sourceStride, tile.source.Room(around.width() * around.height()), around.width(),
             around.size());
    copyRows(targetCorner, targetStride, tile.device.Room(device.width() * device.height()), device.width(),
             device.size());
}

// Separably: each bitmap row is resampled along x once and kept while the device rows that
// take from it are made, then the device rows blend two of those. Bitmap rows alike over the
// area (black ground, the face of a cell) are resampled once between them, and device rows
// that take from alike rows are plain copies.
void DeviceCopy::ResampleDevice(const QImage& bitmap, const QRect& device) {
    if (device.isEmpty()) return;
    const int firstColumn = device.left();
    const int endColumn = device.right() + 1;
    const int firstRow = device.top();
    const int endRow = device.bottom() + 1;
    const int width = endColumn - firstColumn;
    const Tap* columns = columnTaps_.data() + firstColumn;
    const int firstSource = columns[0].near;
    const size_t sourceBytes = sizeof(QRgb) * (columns[width - 1].far - firstSource + 1);
    const uchar* sourceBits = bitmap.constBits();
    const qsizetype sourceStride = bitmap.bytesPerLine();
    const auto sourceLine = [=](int row) { return reinterpret_cast<const QRgb*>(sourceBits + row * sourceStride); };
    uchar* targetBits = image_.bits();
    const qsizetype targetStride = image_.bytesPerLine();
    for (auto& line : resampledRows_)
        if (line.size() < size_t(width)) line.resize(width);

    struct Held {
        int row;
        const QRgb* pixels;
    };
    Held held[2] = {{-1, nullptr}, {-1, nullptr}};
    const auto alongX = [&](int row) {
        for (const Held& h : held)
            if (h.row == row) return h.pixels;
        // Rows are asked for in order: the one of the lower row is no longer needed.
        const int replaced = held[0].row < held[1].row ? 0 : 1;
        const Held& kept = held[1 - replaced];
        const QRgb* from = sourceLine(row);
        if (kept.row >= 0 && std::memcmp(from + firstSource, sourceLine(kept.row) + firstSource, sourceBytes) == 0) {
            held[replaced] = {row, kept.pixels};
            return kept.pixels;
        }
        QRgb* to = resampledRows_[kept.pixels == resampledRows_[0].data() ? 1 : 0].data();
        for (int x = 0; x < width; ++x) {
            const QRgb p = from[columns[x].near];
            const QRgb q = from[columns[x].far];
            to[x] = p == q ? p : Blend(p, q, columns[x].farWeight);
        }
        held[replaced] = {row, to};
        return static_cast<const QRgb*>(to);
    };

    for (int y = firstRow; y < endRow; ++y) {
        const Tap& row = rowTaps_[y];
        const QRgb* nearRow = alongX(row.near);
        const QRgb* farRow = row.farWeight == 0 ? nearRow : alongX(row.far);
        QRgb* to = reinterpret_cast<QRgb*>(targetBits + y * targetStride) + firstColumn;
        if (nearRow == farRow) {
            std::memcpy(to, nearRow, sizeof(QRgb) * width);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const QRgb p = nearRow[x];
            const QRgb q = farRow[x];
            to[x] = p == q ? p : Blend(p, q, row.farWeight);
        }
    }
}

}  // namespace platform
