// picture.cpp: the retained bitmap, its canvas, and showing it sharp at any screen scale.
#include "platform/picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>
#include <cstring>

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
    if (batches_ > 0)
        gathered_ |= area;
    else
        owner_.Changed(area);
}

void Canvas::EndBatch() {
    if (--batches_ > 0 || gathered_.isEmpty()) return;
    owner_.Changed(gathered_);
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
    const QSize size = BitmapFileSize(path);
    if (!size.isValid()) {
        SetBitmap(ReadImageResource(path));
        return;
    }
    bitmap_ = QImage();
    pending_ = true;
    size_ = size;
    deviceCopyStale_ = true;
    setFixedSize(size_);
    update();
}

void PictureControl::Decode() const {
    if (!pending_) return;
    pending_ = false;
    bitmap_ = ReadImageResource(pictureFile_);
}

void PictureControl::SetBitmap(QImage image) {
    pending_ = false;
    bitmap_ = std::move(image);
    size_ = bitmap_.size();
    deviceCopyStale_ = true;
    setFixedSize(size_);
    update();
}

void PictureControl::Changed(const QRect& area) {
    deviceCopyStale_ = true;
    update(area);
}

void PictureControl::paintEvent(QPaintEvent* event) {
    Decode();
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    if (scale == std::floor(scale)) {
        // Whole factors: without smoothing every bitmap pixel becomes an exact square of device pixels.
        for (const QRect& area : event->region()) painter.drawImage(area, bitmap_, area);
        return;
    }
    // A fractional factor cannot map pixels to whole squares; resample once to device pixels by
    // nearest neighbour and copy those 1:1, so the picture stays sharp and nothing seams at the
    // edges of the repainted rectangles.
    const QSize device(std::lround(width() * scale), std::lround(height() * scale));
    if (deviceCopyStale_ || deviceCopy_.size() != device) {
        deviceCopy_ = bitmap_.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        deviceCopyStale_ = false;
    }
    painter.resetTransform();
    painter.scale(1 / scale, 1 / scale);
    for (const QRect& area : event->region()) {
        const QRect onDevice =
            QRect(QPoint(std::floor(area.left() * scale), std::floor(area.top() * scale)),
                  QPoint(std::ceil((area.right() + 1) * scale) - 1, std::ceil((area.bottom() + 1) * scale) - 1)) &
            deviceCopy_.rect();
        painter.drawImage(onDevice.topLeft(), deviceCopy_, onDevice);
    }
}

}  // namespace platform
