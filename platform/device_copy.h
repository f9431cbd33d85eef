// device_copy.h: the bitmap at a screen's resolution, and what changed in the bitmap since a
// target of device pixels last showed it.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Every pixel of the bitmap's area as a whole x whole square of the target, the area's top-left
// corner landing at corner.
void EnlargeInto(const QImage& bitmap, const QRect& area, int whole, uchar* targetBits, qsizetype targetStride,
                 QPoint corner);

// A row of a few cells (a cell's row is 80 bytes, 120 at 1.5), copied or compared inline, 16 bytes
// at a time, the last 16 overlapping the ones before where the length is not a multiple: the call of
// memcpy or memcmp per row costs as much as its work there. The two rows never overlap.
inline void CopyRow(uchar* to, const uchar* from, size_t bytes) {
#if defined(__SSE2__)
    if (bytes >= 16 && bytes <= 128) {
        const auto move = [&](size_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        };
        if (bytes % 16 != 0) move(bytes - 16);
        switch (bytes / 16) {
        case 8: move(112); [[fallthrough]];
        case 7: move(96); [[fallthrough]];
        case 6: move(80); [[fallthrough]];
        case 5: move(64); [[fallthrough]];
        case 4: move(48); [[fallthrough]];
        case 3: move(32); [[fallthrough]];
        case 2: move(16); [[fallthrough]];
        default: move(0);
        }
        return;
    }
#endif
    std::memcpy(to, from, bytes);
}

inline bool SameRow(const uchar* a, const uchar* b, size_t bytes) {
#if defined(__SSE2__)
    if (bytes >= 16 && bytes <= 128) {
        const auto equal = [&](size_t at) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
        };
        __m128i all = equal(bytes - 16);
        switch (bytes / 16) {
        case 8: all = _mm_and_si128(all, equal(112)); [[fallthrough]];
        case 7: all = _mm_and_si128(all, equal(96)); [[fallthrough]];
        case 6: all = _mm_and_si128(all, equal(80)); [[fallthrough]];
        case 5: all = _mm_and_si128(all, equal(64)); [[fallthrough]];
        case 4: all = _mm_and_si128(all, equal(48)); [[fallthrough]];
        case 3: all = _mm_and_si128(all, equal(32)); [[fallthrough]];
        case 2: all = _mm_and_si128(all, equal(16)); [[fallthrough]];
        default: all = _mm_and_si128(all, equal(0));
        }
        return _mm_movemask_epi8(all) == 0xffff;
    }
#endif
    return std::memcmp(a, b, bytes) == 0;
}

// Rectangle tests of the bookkeeping, which runs them many times a key: Qt's are calls into its
// library. Both rectangles are valid (not empty).
inline bool Overlap(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}
inline bool Within(const QRect& inner, const QRect& outer) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

// The areas of the bitmap drawn since a target last showed it, and the bitmap as that target shows
// it. A square erased and painted again before the next paint, as a piece moving on does with the
// squares it keeps, was drawn but may not have changed: where an area was drawn more than once,
// only the runs of rows that differ from what the target shows are handed on. An area drawn once
// is handed on whole: its drawing changed it (the board view draws no square that already shows
// what it would draw), and comparing it would cost as much as bringing it up. Nor is it copied
// into the bitmap as the target shows it: only a later comparison would read that copy, and the
// squares a piece enters or leaves on a move are mostly drawn once again, not compared. Such areas
// are kept as unknown (stale_), and the rows of an area drawn more than once that meet one are
// handed on without a comparison. Inactive until Start.
class Changes {
public:
    void Start(const QImage& bitmap);
    void Stop();
    void Drawn(const QRect& area);
    // Calls bringUp(run) for each run of rows of the areas drawn that differ from what the target
    // shows, then takes the target to show them. Cells differ in all their rows or in none, so the
    // runs are whole cells.
    template <typename BringUp>
    void Take(const QImage& bitmap, BringUp bringUp);

private:
    // The target shows the bitmap over area, and shown_ does not say so.
    void Unknown(const QRect& area);
    // shown_ holds what the target shows over area.
    void Known(const QRect& area);
    // Called once the target shows the bitmap everywhere: keeps the list of unknown areas short.
    void Tidy(const QImage& bitmap);

    QImage shown_;  // null while inactive
    // A move changes a few cells: their own rectangles, or once there are many, the one around them.
    static constexpr int Slots = 16;
    static constexpr int TallestMerge = 64;
    QRect drawn_[Slots];
    bool again_[Slots];  // drawn_[i] was drawn more than once
    int count_ = 0;
    // Areas where shown_ may not hold what the target shows; they may overlap. A Take adds at most
    // Slots of them, and leaves at most MostUnknown.
    static constexpr int MostUnknown = 8;
    std::vector<QRect> stale_;
};

// The bitmap in the device pixels it covers at one scale other than 1 and one position within a
// device pixel (the phase): at a whole factor each bitmap pixel an exact square of device pixels,
// at a fractional one each device pixel the average of the bitmap pixels under it (nearest-pixel
// scaling would make strokes of one width uneven). A paint then copies it 1:1.
class DeviceCopy {
public:
    // Whether the copy stands for this scale and phase; Make starts it anew from the whole bitmap.
    bool Fits(qreal scale, QPointF phase) const { return !image_.isNull() && scale == scale_ && phase == phase_; }
    void Make(const QImage& bitmap, qreal scale, QPointF phase);
    void Drop();
    // Makes the device pixels that meet the bitmap's area again.
    void BringUp(const QImage& bitmap, const QRect& area);

    const QImage& Image() const { return image_; }
    // The device pixels that meet the bitmap's area.
    QRect OnDevice(const QRect& area) const;

private:
    void Resample(const QImage& bitmap, const QRect& area);
    void ResampleDevice(const QImage& bitmap, const QRect& device);

    QImage image_;
    qreal scale_ = 0;
    int whole_ = 0;  // the scale when it is whole, else 0
    QPointF phase_;

    // For a fractional scale: the source pixels of each device column and row.
    struct Tap {
        int near;
        int far;
        int farWeight;  // 0..256, the share of the far source pixel in this device pixel
    };
    std::vector<Tap> columnTaps_;
    std::vector<Tap> rowTaps_;
    std::vector<QRgb> resampledRows_[2];  // two bitmap rows resampled along x, for ResampleDevice

    // A tile's pixels, not cleared when made (a vector would clear them): each is written before
    // it is read.
    struct Pixels {
        std::unique_ptr<QRgb[]> data;
        size_t room = 0;
        QRgb* Room(size_t pixels) {
            if (pixels > room) {
                data.reset(new QRgb[pixels]);
                room = pixels;
            }
            return data.get();
        }
    };
    // Resampled cells, copied again when the same pixels come back at the same phase.
    struct Tile {
        QSize size;
        QPointF phase;  // where the area starts inside its first device pixel
        QRgb middle;    // a quick first test before the whole comparison
        Pixels source;  // the area and one pixel around it
        Pixels device;  // every device pixel that meets the area
    };
    static constexpr int TileSide = 64;
    static constexpr size_t MaxTiles = 48;
    std::vector<Tile> tiles_;
    size_t nextTile_ = 0;
};

template <typename BringUp>
void Changes::Take(const QImage& bitmap, BringUp bringUp) {
    if (shown_.isNull()) return;
    const qsizetype stride = bitmap.bytesPerLine();
    const QRect bounds = bitmap.rect();
    // Each call of bits() checks whether the image must be detached: taken once.
    const uchar* nowBits = bitmap.constBits();
    uchar* shownBits = shown_.bits();
    for (int i = 0; i < count_; ++i) {
        // The canvas draws inside the bitmap; a merge of areas stays inside too.
        const QRect area = Within(drawn_[i], bounds) ? drawn_[i] : drawn_[i] & bounds;
        if (area.isEmpty()) continue;
        if (!again_[i]) {
            bringUp(area);
            Unknown(area);
            continue;
        }
        // Rows that meet an unknown area are handed on without a comparison.
        int unknownRows[2 * (MostUnknown + Slots)];
        int unknowns = 0;
        for (const QRect& s : stale_) {
            if (!Overlap(s, area)) continue;
            unknownRows[unknowns++] = std::max(s.top(), area.top());
            unknownRows[unknowns++] = std::min(s.bottom(), area.bottom());
        }
        const auto unknown = [&](int y) {
            for (int k = 0; k < unknowns; k += 2)
                if (y >= unknownRows[k] && y <= unknownRows[k + 1]) return true;
            return false;
        };
        const size_t rowBytes = area.width() * sizeof(QRgb);
        const qsizetype first = area.top() * stride + area.left() * qsizetype(sizeof(QRgb));
        const uchar* now = nowBits + first;
        uchar* shown = shownBits + first;
        int runStart = -1;
        for (int y = area.top(); y <= area.bottom(); ++y, now += stride, shown += stride) {
            if ((unknowns > 0 && unknown(y)) || !SameRow(now, shown, rowBytes)) {
                CopyRow(shown, now, rowBytes);
                if (runStart < 0) runStart = y;
            } else if (runStart >= 0) {
                bringUp(QRect(area.left(), runStart, area.width(), y - runStart));
                runStart = -1;
            }
        }
        if (runStart >= 0) bringUp(QRect(area.left(), runStart, area.width(), area.bottom() + 1 - runStart));
        if (unknowns > 0) Known(area);
    }
    count_ = 0;
    Tidy(bitmap);
}

}  // namespace platform
