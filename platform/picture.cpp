// picture.cpp: the retained bitmap, its canvas, and showing it sharp at any screen scale.
#include "platform/picture.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/bitmap.h"

namespace platform {

namespace {

// The part of (left, top)..(right, bottom), right and bottom exclusive, inside the image, without a
// call into Qt's rectangle arithmetic for every drawing.
QRect Inside(const QImage& image, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width());
    bottom = std::min(bottom, image.height());
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

}  // namespace

// Both images are Format_RGB32; bits() and constBits() are taken once per drawing, as each
// call checks whether the image must be detached first.
void Canvas::Draw(int x, int y, const Bitmap& bitmap) {
    QImage& target = owner_.bitmap_;
    const QRect area = Inside(target, x, y, x + bitmap.Width(), y + bitmap.Height());
    if (area.isEmpty()) return;
    const QImage& source = bitmap.Image();
    const qsizetype fromStride = source.bytesPerLine();
    const qsizetype toStride = target.bytesPerLine();
    const uchar* from = source.constBits() + (area.top() - y) * fromStride + (area.left() - x) * sizeof(QRgb);
    uchar* to = target.bits() + area.top() * toStride + area.left() * sizeof(QRgb);
    const size_t rowBytes = sizeof(QRgb) * area.width();
    const int rows = area.height();
    for (int row = 0; row < rows; ++row, from += fromStride, to += toStride) CopyRow(to, from, rowBytes);
    Shown(area);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    QImage& target = owner_.bitmap_;
    const QRect area = Inside(target, left, top, right, bottom);
    if (area.isEmpty()) return;
    const qsizetype stride = target.bytesPerLine();
    uchar* line = target.bits() + area.top() * stride + area.left() * sizeof(QRgb);
    const uchar* brush = BrushRow(area.width());
    const size_t rowBytes = sizeof(QRgb) * area.width();
    const int rows = area.height();
    for (int row = 0; row < rows; ++row, line += stride) CopyRow(line, brush, rowBytes);
    Shown(area);
}

const uchar* Canvas::BrushRow(int pixels) {
    if (brushRow_.size() < size_t(pixels) || brushRow_.front() != brush_)
        brushRow_.assign(std::max(brushRow_.size(), size_t(pixels)), brush_);
    return reinterpret_cast<const uchar*>(brushRow_.data());
}

void Canvas::Shown(const QRect& area) {
    owner_.Drawn(area);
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
    DropCaches();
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
    DropCaches();
    setFixedSize(size_);
    update();
}

void PictureControl::DropCaches() {
    painted_ = Target::None;
    changes_.Stop();
    deviceCopy_.Drop();
    windowBits_ = nullptr;
    requested_ = QRect();
}

// Qt is asked each time for the rectangle around everything drawn since the last paint: the
// erase and the paint of a move are then one rectangle, copied once, and not two that overlap.
void PictureControl::Show(const QRect& area) {
    requested_ |= area;
    // At a fractional scale a device pixel on the area's edge also takes from the bitmap pixels
    // beside it, and Qt repaints only the device pixels that lie wholly inside what was asked. A
    // change of scale repaints everything, so the scale of the last paint decides.
    if (painted_ == Target::DeviceCopy && fractional_)
        update(requested_.adjusted(-1, -1, 1, 1));
    else
        update(requested_);
}

// A region of several rectangles (a label lies on the picture) clips the painter to that shape,
// and Qt then draws an image span by span, handing tall areas to worker threads of its own pool:
// threads that stay alive, and wake the program, 30 s after the window showed. Clipped to the one
// rectangle being drawn, the image is copied in one block on this thread.
void PictureControl::paintEvent(QPaintEvent* event) {
    Decode();
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = toDevice.m11();
    fractional_ = scale != std::floor(scale);
    const QRegion& region = event->region();
    if (scale == 1) {
        PaintBitmap(painter, region);
    } else if (fractional_ || !PaintIntoWindowImage(painter, region, int(scale))) {
        // The widget may start inside a device pixel (below a menu bar 19 pixels high, at 1.5):
        // the copy is made for that offset, so that it lies on the device grid.
        const QPointF phase(toDevice.dx() - std::floor(toDevice.dx()), toDevice.dy() - std::floor(toDevice.dy()));
        PaintDeviceCopy(painter, region, scale, phase);
    }
    requested_ = QRect();
}

void PictureControl::PaintBitmap(QPainter& painter, const QRegion& region) {
    if (painted_ != Target::Bitmap) DropCaches();
    painted_ = Target::Bitmap;
    const bool pieces = region.rectCount() > 1;
    for (const QRect& area : region) {
        if (pieces) painter.setClipRect(area);
        painter.drawImage(area, bitmap_, area);
    }
}

bool PictureControl::PaintIntoWindowImage(QPainter& painter, const QRegion& region, int whole) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* window = static_cast<QImage*>(device);
    const QImage::Format format = window->format();
    // bits() of a shared image would copy it, and the pixels would land where the window never shows.
    if (!window->isDetached() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
                                  format != QImage::Format_ARGB32))
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m22() != toDevice.m11() ||
        toDevice.dx() != std::floor(toDevice.dx()) || toDevice.dy() != std::floor(toDevice.dy()))
        return false;
    const QPoint origin(int(toDevice.dx()), int(toDevice.dy()));
    const auto onDevice = [&](const QRect& area) {
        return QRect(origin + area.topLeft() * whole, area.size() * whole);
    };
    for (const QRect& area : region)
        if (!window->rect().contains(onDevice(area & bitmap_.rect()))) return false;
    uchar* bits = window->bits();
    const qsizetype stride = window->bytesPerLine();
    const auto enlarge = [&](const QRect& area) {
        const QRect inside = area & bitmap_.rect();
        if (!inside.isEmpty()) EnlargeInto(bitmap_, inside, whole, bits, stride, onDevice(inside).topLeft());
    };
    // The rest of the image still holds what the last paint left there where Qt asks for no more
    // than this control did since, in the same image; otherwise the image is new, or resized, or
    // something else covered it.
    if (painted_ == Target::WindowImage && bits == windowBits_ && window->size() == windowSize_ &&
        requested_.contains(region.boundingRect())) {
        changes_.Take(bitmap_, enlarge);
        return true;
    }
    DropCaches();
    painted_ = Target::WindowImage;
    windowBits_ = bits;
    windowSize_ = window->size();
    for (const QRect& area : region) enlarge(area);
    // What the control asked for is all that was drawn since the last paint: the image now shows
    // the bitmap everywhere.
    changes_.Start(bitmap_);
    return true;
}

void PictureControl::PaintDeviceCopy(QPainter& painter, const QRegion& region, qreal scale, QPointF phase) {
    if (painted_ == Target::DeviceCopy && deviceCopy_.Fits(scale, phase)) {
        changes_.Take(bitmap_, [&](const QRect& area) { deviceCopy_.BringUp(bitmap_, area); });
    } else {
        DropCaches();
        painted_ = Target::DeviceCopy;
        deviceCopy_.Make(bitmap_, scale, phase);
        changes_.Start(bitmap_);
    }
    // Device pixels of the copy land 1:1 on device pixels of the window.
    painter.setWorldTransform(QTransform::fromTranslate(-phase.x(), -phase.y()) *
                              QTransform::fromScale(1 / scale, 1 / scale));
    const bool pieces = region.rectCount() > 1;
    for (const QRect& area : region) {
        const QRect onDevice = deviceCopy_.OnDevice(area);
        // Device pixels map 1:1 here, so the clip is exact and draws only what drawImage would.
        if (pieces) painter.setClipRect(onDevice);
        painter.drawImage(onDevice.topLeft(), deviceCopy_.Image(), onDevice);
    }
}

}  // namespace platform
