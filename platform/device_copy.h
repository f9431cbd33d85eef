// device_copy.h: the bitmap at a screen's resolution, and what changed in the bitmap since a
// target of device pixels last showed it.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstring>
#include <vector>

namespace platform {

// Every pixel of the bitmap's area as a whole x whole square of the target, the area's top-left
// corner landing at corner.
void EnlargeInto(const QImage& bitmap, const QRect& area, int whole, uchar* targetBits, qsizetype targetStride,
                 QPoint corner);

// The areas of the bitmap drawn since a target last showed it, and the bitmap as that target shows
// it. A square erased and painted again before the next paint, as a piece moving on does with the
// squares it keeps, was drawn but may not have changed: where an area was drawn more than once,
// only the runs of rows that differ from what the target shows are handed on. An area drawn once
// is handed on whole: its drawing changed it (the board view draws no square that already shows
// what it would draw), and comparing it would cost as much as bringing it up. Inactive until Start.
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
    QImage shown_;  // null while inactive
    // A move changes a few cells: their own rectangles, or once there are many, the one around them.
    static constexpr int Slots = 16;
    static constexpr int TallestMerge = 64;
    QRect drawn_[Slots];
    bool again_[Slots];  // drawn_[i] was drawn more than once
    int count_ = 0;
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

    // Resampled cells, copied again when the same pixels come back at the same phase.
    struct Tile {
        QSize size;
        QPointF phase;             // where the area starts inside its first device pixel
        QRgb middle;               // a quick first test before the whole comparison
        std::vector<QRgb> source;  // the area and one pixel around it
        std::vector<QRgb> device;  // every device pixel that meets the area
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
        const QRect area = drawn_[i] & bounds;
        if (area.isEmpty()) continue;
        const size_t rowBytes = area.width() * sizeof(QRgb);
        const qsizetype first = area.top() * stride + area.left() * qsizetype(sizeof(QRgb));
        const uchar* now = nowBits + first;
        uchar* shown = shownBits + first;
        if (!again_[i]) {
            for (int y = area.top(); y <= area.bottom(); ++y, now += stride, shown += stride)
                std::memcpy(shown, now, rowBytes);
            bringUp(area);
            continue;
        }
        int runStart = -1;
        for (int y = area.top(); y <= area.bottom(); ++y, now += stride, shown += stride) {
            if (std::memcmp(now, shown, rowBytes) != 0) {
                std::memcpy(shown, now, rowBytes);
                if (runStart < 0) runStart = y;
            } else if (runStart >= 0) {
                bringUp(QRect(area.left(), runStart, area.width(), y - runStart));
                runStart = -1;
            }
        }
        if (runStart >= 0) bringUp(QRect(area.left(), runStart, area.width(), area.bottom() + 1 - runStart));
    }
    count_ = 0;
}

}  // namespace platform
