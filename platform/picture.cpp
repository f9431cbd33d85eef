// picture.cpp: the retained bitmap, its canvas, and showing it sharp at any screen scale.
#include "platform/picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/bitmap.h"

namespace platform {

// Both images are Format_RGB32; bits() and constBits() are taken once per drawing, as each
// call checks whether the image must be detached first.
void Canvas::Draw(int x, int y, const Bitmap& bitmap) {
    QImage& target = owner_.bitmap_;
    const QRect area = QRect(x, y, bitmap.Width(), bitmap.Height()) & target.rect();
    if (area.isEmpty()) return;
    const QImage& source = bitmap.Image();
    const uchar* from =
        source.constBits() + (area.top() - y) * source.bytesPerLine() + (area.left() - x) * sizeof(QRgb);
    uchar* to = target.bits() + area.top() * target.bytesPerLine() + area.left() * sizeof(QRgb);
    for (int row = 0; row < area.height(); ++row) {
        std::memcpy(to, from, sizeof(QRgb) * area.width());
        from += source.bytesPerLine();
        to += target.bytesPerLine();
    }
    Changed(area);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    QImage& target = owner_.bitmap_;
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & target.rect();
    if (area.isEmpty()) return;
    uchar* line = target.bits() + area.top() * target.bytesPerLine() + area.left() * sizeof(QRgb);
    for (int row = 0; row < area.height(); ++row, line += target.bytesPerLine()) {
        auto* to = reinterpret_cast<QRgb*>(line);
        std::fill(to, to + area.width(), brush_);
    }
    Changed(area);
}

void Canvas::Changed(const QRect& area) {
    owner_.Stale(area);
    if (batches_ > 0)
        gathered_ |= area;
    else
        owner_.Show(area);
}

void Canvas::EndBatch() {
    if (--batches_ > 0 || gathered_.isEmpty()) return;
    owner_.Show(gathered_);
    gathered_ = QRect();
}

CanvasBatch::~CanvasBatch() { canvas_.EndBatch(); }

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // The bitmap covers every pixel, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureControl::setPicture(const QPixmap& picture) {
    SetBitmap(picture.toImage().convertToFormat(QImage::Format_RGB32));
    // Qt keeps every pixmap loaded from a file in its cache and runs a timer to drop it 30 s
    // later: a second copy of each window's picture, and a wake-up of the idle game. Ours is the
    // bitmap; the cache holds nothing else at start.
    QPixmapCache::clear();
}

void PictureControl::setPictureFile(const QString& path) {
    pictureFile_ = path;
    SetBitmap(ReadImageResource(path));
}

void PictureControl::SetBitmap(QImage image) {
    bitmap_ = std::move(image);
    deviceCopy_ = QImage();
    stale_ = QRegion();
    setFixedSize(bitmap_.size());
    update();
}

void PictureControl::Show(const QRect& area) {
    // A resampled device pixel also takes from the bitmap pixels beside it.
    update(deviceCopy_.isNull() ? area : area.adjusted(-1, -1, 1, 1));
}

void PictureControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal scale = painter.deviceTransform().m11();
    if (scale == std::floor(scale)) {
        // Whole factors: without smoothing every bitmap pixel becomes an exact square of device pixels.
        for (const QRect& area : event->region()) painter.drawImage(area, bitmap_, area);
        if (!deviceCopy_.isNull()) {
            deviceCopy_ = QImage();
            stale_ = QRegion();
        }
        return;
    }
    PaintResampled(painter, event->region());
}

namespace {

// Device pixels whose footprint meets the bitmap pixels from..to - 1 along one axis.
std::pair<int, int> DeviceSpan(int from, int to, qreal scale, qreal phase) {
    return {int(std::floor(from * scale + phase)), int(std::ceil(to * scale + phase))};
}

// The colour between p and q, farWeight / 256 of the way to q; two channels per multiplication.
inline QRgb Blend(QRgb p, QRgb q, int farWeight) {
    const quint32 nearWeight = 256 - farWeight;
    const quint32 redBlue = (((p & 0xff00ff) * nearWeight + (q & 0xff00ff) * farWeight + 0x800080) >> 8) & 0xff00ff;
    const quint32 alphaGreen =
        (((p >> 8) & 0xff00ff) * nearWeight + ((q >> 8) & 0xff00ff) * farWeight + 0x800080) & 0xff00ff00;
    return redBlue | alphaGreen;
}

}  // namespace

// A fractional factor cannot map bitmap pixels to whole squares, and nearest-pixel scaling makes
// strokes of one pixel one or two device pixels wide at random. Each device pixel takes instead
// the average of the bitmap it covers: the picture drawn at the next whole factor and filtered
// down, in one step. A device pixel covers less than one bitmap pixel, so at most two by two of
// them; pixels inside a bitmap pixel keep its exact colour, so edges stay as sharp as the grid
// allows and every stroke keeps the same weight.
void PictureControl::PaintResampled(QPainter& painter, const QRegion& region) {
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = toDevice.m11();
    // The widget may start inside a device pixel (below a menu bar 19 pixels high, at 1.5):
    // resample for that offset, so that the copy lies on the device grid.
    const QPointF phase(toDevice.dx() - std::floor(toDevice.dx()), toDevice.dy() - std::floor(toDevice.dy()));
    if (deviceCopy_.isNull() || scale != deviceScale_ || phase != devicePhase_) {
        deviceScale_ = scale;
        devicePhase_ = phase;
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
        columnTaps_ = taps(bitmap_.width(), phase.x());
        rowTaps_ = taps(bitmap_.height(), phase.y());
        deviceCopy_ = QImage(int(columnTaps_.size()), int(rowTaps_.size()), QImage::Format_RGB32);
        stale_ = QRegion();
        Resample(bitmap_.rect());
    } else if (!stale_.isEmpty()) {
        for (const QRect& area : stale_) Resample(area);
        stale_ = QRegion();
    }

    // Device pixels of the copy land 1:1 on device pixels of the window.
    painter.setWorldTransform(QTransform::fromTranslate(-phase.x(), -phase.y()) *
                              QTransform::fromScale(1 / scale, 1 / scale));
    for (const QRect& area : region) {
        const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, scale, phase.x());
        const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, scale, phase.y());
        const QRect onDevice = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & deviceCopy_.rect();
        painter.drawImage(onDevice.topLeft(), deviceCopy_, onDevice);
    }
}

void PictureControl::Resample(const QRect& area) {
    const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, deviceScale_, devicePhase_.x());
    const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, deviceScale_, devicePhase_.y());
    const int firstColumn = std::max(left, 0);
    const int endColumn = std::min(right, deviceCopy_.width());
    const uchar* source = bitmap_.constBits();
    const qsizetype sourceLine = bitmap_.bytesPerLine();
    uchar* target = deviceCopy_.bits();
    const qsizetype targetLine = deviceCopy_.bytesPerLine();
    const Tap* columns = columnTaps_.data();
    for (int y = std::max(top, 0); y < std::min(bottom, deviceCopy_.height()); ++y) {
        const Tap& row = rowTaps_[y];
        const auto* nearLine = reinterpret_cast<const QRgb*>(source + row.near * sourceLine);
        const auto* farLine = reinterpret_cast<const QRgb*>(source + row.far * sourceLine);
        auto* to = reinterpret_cast<QRgb*>(target + y * targetLine);
        // Most pixels lie inside one flat colour or one bitmap pixel: no arithmetic for those.
        const auto along = [](const QRgb* line, const Tap& column) {
            const QRgb p = line[column.near];
            const QRgb q = line[column.far];
            return p == q ? p : Blend(p, q, column.farWeight);
        };
        if (row.farWeight == 0) {
            for (int x = firstColumn; x < endColumn; ++x) to[x] = along(nearLine, columns[x]);
        } else {
            for (int x = firstColumn; x < endColumn; ++x) {
                const QRgb p = along(nearLine, columns[x]);
                const QRgb q = along(farLine, columns[x]);
                to[x] = p == q ? p : Blend(p, q, row.farWeight);
            }
        }
    }
}

}  // namespace platform
