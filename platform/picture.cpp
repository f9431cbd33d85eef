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

// Both images are Format_RGB32; bits() and constBits() are taken once per drawing, as each
// call checks whether the image must be detached first.
void Canvas::Draw(int x, int y, const Bitmap& bitmap) {
    QImage& target = owner_.bitmap_;
    const QRect area = QRect(x, y, bitmap.Width(), bitmap.Height()) & target.rect();
    if (area.isEmpty()) return;
    const QImage& source = bitmap.Image();
    const qsizetype fromStride = source.bytesPerLine();
    const qsizetype toStride = target.bytesPerLine();
    const uchar* from = source.constBits() + (area.top() - y) * fromStride + (area.left() - x) * sizeof(QRgb);
    uchar* to = target.bits() + area.top() * toStride + area.left() * sizeof(QRgb);
    const size_t rowBytes = sizeof(QRgb) * area.width();
    const int rows = area.height();
    for (int row = 0; row < rows; ++row, from += fromStride, to += toStride) std::memcpy(to, from, rowBytes);
    owner_.Drawn(area, &source, area.topLeft() - QPoint(x, y), 0);
    Shown(area);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    QImage& target = owner_.bitmap_;
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & target.rect();
    if (area.isEmpty()) return;
    const qsizetype stride = target.bytesPerLine();
    uchar* line = target.bits() + area.top() * stride + area.left() * sizeof(QRgb);
    const uchar* brush = owner_.BrushRow(brush_, area.width());
    const size_t rowBytes = sizeof(QRgb) * area.width();
    const int rows = area.height();
    for (int row = 0; row < rows; ++row, line += stride) std::memcpy(line, brush, rowBytes);
    owner_.Drawn(area, nullptr, QPoint(), brush_);
    Shown(area);
}

void Canvas::Shown(const QRect& area) {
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
    ForgetDrawn();
    deviceCopy_ = QImage();
    staleCount_ = 0;
    tiles_.clear();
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
    ForgetDrawn();
    deviceCopy_ = QImage();
    staleCount_ = 0;
    tiles_.clear();
    setFixedSize(size_);
    update();
}

void PictureControl::Stale(const QRect& area) {
    if (deviceCopy_.isNull()) return;
    // A piece's cells come column by column: one taller rectangle costs less than its squares.
    if (staleCount_ > 0) {
        QRect& last = stale_[staleCount_ - 1];
        if (last.left() == area.left() && last.width() == area.width() && last.bottom() + 1 == area.top() &&
            last.height() + area.height() <= TileSide) {
            last.setBottom(area.bottom());
            return;
        }
    }
    if (staleCount_ == StaleSlots) {
        for (int i = 1; i < StaleSlots; ++i) stale_[0] |= stale_[i];
        staleCount_ = 1;
    }
    stale_[staleCount_++] = area;
}

// What was drawn since the last paint, for a straight paint at a whole factor: each drawing's area,
// the source it came from, or the colour of a fill. Elsewhere the device copy is brought up to date.
void PictureControl::Drawn(const QRect& area, const QImage* source, QPoint from, QRgb colour) {
    Stale(area);
    // At 1 a repaint copies the bitmap itself as cheaply as the drawings.
    if (straightWhole_ < 2 || drawnOverflow_) return;
    if (drawn_.size() == MaxDrawn || (source && (source->width() > TileSide || source->height() > TileSide))) {
        // Many changes, or a large picture: the next paint enlarges its area from the bitmap.
        drawnOverflow_ = true;
        drawn_.clear();
        return;
    }
    drawn_.push_back({area, source ? Enlarged(*source, straightWhole_) : QImage(), from, colour});
}

void PictureControl::ForgetDrawn() {
    drawn_.clear();
    requested_ = QRect();
    drawnOverflow_ = false;
}

// A cell's enlargement, made once per bitmap and factor: a move's cells are then a few plain copies.
QImage PictureControl::Enlarged(const QImage& source, int whole) {
    const qint64 key = source.cacheKey();
    for (const Enlargement& kept : enlargements_)
        if (kept.key == key && kept.whole == whole) return kept.image;
    if (enlargements_.size() == MaxEnlargements) enlargements_.erase(enlargements_.begin());
    QImage image(source.size() * whole, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y / whole));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) to[x] = line[x / whole];
    }
    enlargements_.push_back({key, whole, image});
    return image;
}

// A fill copies its rows from one row of the colour, which is cheaper than filling each: the
// copy moves wider words. The board fills with one colour, so the row is made once.
const uchar* PictureControl::BrushRow(QRgb colour, int pixels) {
    if (brushRow_.size() < size_t(pixels) || brushRowColour_ != colour) {
        brushRow_.assign(std::max(brushRow_.size(), size_t(pixels)), colour);
        brushRowColour_ = colour;
    }
    return reinterpret_cast<const uchar*>(brushRow_.data());
}

void PictureControl::Show(const QRect& area) {
    // A resampled device pixel also takes from the bitmap pixels beside it.
    if (!deviceCopy_.isNull() && deviceWhole_ == 0) {
        update(area.adjusted(-1, -1, 1, 1));
        return;
    }
    if (straightWhole_ > 1) requested_ |= area;
    update(area);
}

// A region of several rectangles (a label lies on the picture) clips the painter to that shape,
// and Qt then draws an image span by span, handing tall areas to worker threads of its own pool:
// threads that stay alive, and wake the program, 30 s after the window showed. Clipped to the one
// rectangle being drawn, the image is copied in one block on this thread.
void PictureControl::paintEvent(QPaintEvent* event) {
    Decode();
    QPainter painter(this);
    const qreal scale = painter.deviceTransform().m11();
    const bool straight = scale == std::floor(scale) && PaintStraight(painter, event->region(), int(scale));
    straightWhole_ = straight ? int(scale) : 0;
    ForgetDrawn();
    if (straight) {
        if (!deviceCopy_.isNull()) {
            deviceCopy_ = QImage();
            staleCount_ = 0;
            tiles_.clear();
        }
        return;
    }
    if (scale == 1) {
        const bool pieces = event->region().rectCount() > 1;
        for (const QRect& area : event->region()) {
            if (pieces) painter.setClipRect(area);
            painter.drawImage(area, bitmap_, area);
        }
        if (!deviceCopy_.isNull()) {
            deviceCopy_ = QImage();
            staleCount_ = 0;
        }
        return;
    }
    PaintDeviceCopy(painter, event->region());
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

// At a whole factor each bitmap pixel becomes an exact square of device pixels; the copy holds
// them, so that a repaint is one plain copy and only changed cells are enlarged again.
// A fractional factor cannot map bitmap pixels to whole squares, and nearest-pixel scaling makes
// strokes of one pixel one or two device pixels wide at random. Each device pixel takes instead
// the average of the bitmap it covers: the picture drawn at the next whole factor and filtered
// down, in one step. A device pixel covers less than one bitmap pixel, so at most two by two of
// them; pixels inside a bitmap pixel keep its exact colour, so edges stay as sharp as the grid
// allows and every stroke keeps the same weight.
void PictureControl::PaintDeviceCopy(QPainter& painter, const QRegion& region) {
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = toDevice.m11();
    const int whole = scale == std::floor(scale) ? int(scale) : 0;
    // The widget may start inside a device pixel (below a menu bar 19 pixels high, at 1.5):
    // resample for that offset, so that the copy lies on the device grid.
    const QPointF phase(toDevice.dx() - std::floor(toDevice.dx()), toDevice.dy() - std::floor(toDevice.dy()));
    if (deviceCopy_.isNull() || scale != deviceScale_ || phase != devicePhase_) {
        deviceScale_ = scale;
        devicePhase_ = phase;
        deviceWhole_ = whole;
        staleCount_ = 0;
        tiles_.clear();
        nextTile_ = 0;
        if (whole > 0) {
            deviceCopy_ = QImage(bitmap_.size() * whole, QImage::Format_RGB32);
            Enlarge(bitmap_.rect());
        } else {
            StartResampled();
        }
    } else {
        for (int i = 0; i < staleCount_; ++i) {
            if (whole > 0)
                Enlarge(stale_[i]);
            else
                Resample(stale_[i]);
        }
        staleCount_ = 0;
    }
    // Device pixels of the copy land 1:1 on device pixels of the window.
    painter.setWorldTransform(QTransform::fromTranslate(-phase.x(), -phase.y()) *
                              QTransform::fromScale(1 / scale, 1 / scale));
    const bool pieces = region.rectCount() > 1;
    for (const QRect& area : region) {
        const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, scale, phase.x());
        const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, scale, phase.y());
        const QRect onDevice = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & deviceCopy_.rect();
        // Device pixels map 1:1 here, so the clip is exact and draws only what drawImage would.
        if (pieces) painter.setClipRect(onDevice);
        painter.drawImage(onDevice.topLeft(), deviceCopy_, onDevice);
    }
}

namespace {

// Every pixel of the bitmap's area as a whole x whole square of the target, the area's top-left
// corner landing at corner: a target row is built once per bitmap row and copied to the rows below.
void EnlargeInto(const QImage& bitmap, const QRect& area, int whole, uchar* targetBits, qsizetype targetStride,
                 QPoint corner) {
    const qsizetype sourceStride = bitmap.bytesPerLine();
    const uchar* sourceBits = bitmap.constBits();
    const size_t rowBytes = sizeof(QRgb) * area.width() * whole;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(sourceBits + y * sourceStride) + area.left();
        uchar* first = targetBits + (corner.y() + (y - area.top()) * whole) * targetStride + sizeof(QRgb) * corner.x();
        if (whole == 1) {
            std::memcpy(first, from, rowBytes);
            continue;
        }
        auto* to = reinterpret_cast<QRgb*>(first);
        for (int x = 0; x < area.width(); ++x, to += whole) std::fill(to, to + whole, from[x]);
        for (int k = 1; k < whole; ++k) std::memcpy(first + k * targetStride, first, rowBytes);
    }
}

}  // namespace

void PictureControl::Enlarge(const QRect& area) {
    const QRect inside = area & bitmap_.rect();
    if (inside.isEmpty()) return;
    EnlargeInto(bitmap_, inside, deviceWhole_, deviceCopy_.bits(), deviceCopy_.bytesPerLine(),
                inside.topLeft() * deviceWhole_);
}

// At a whole factor the picture goes straight into the window's own image, where the painter would
// put it, each bitmap pixel a whole x whole square there. A repaint that asks only for what was
// drawn since the last one copies those drawings from their enlargements: a key costs the cells it
// changed, written once, where a copy kept at the device's resolution would take each of them twice
// and then the rectangle around them. Any other repaint enlarges its area from the bitmap. False,
// with nothing written, where that image is not one of plain 32-bit pixels or the widget does not
// lie on its grid; the caller then paints through the painter.
bool PictureControl::PaintStraight(QPainter& painter, const QRegion& region, int whole) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (whole < 1 || !device || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_ARGB32)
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
        if (!target->rect().contains(onDevice(area & bitmap_.rect()))) return false;
    // Through constBits: bits() would detach an image that is shared, and the pixels would land in
    // a copy the window never shows.
    uchar* targetBits = const_cast<uchar*>(target->constBits());
    const qsizetype targetStride = target->bytesPerLine();
    // Only what was drawn is new where the repaint lies inside what this control asked for since the
    // last paint, into the same image: the rest of it still holds what that paint left there. Qt
    // asks for more when the image was made anew, the window resized or the scale changed.
    const bool onlyDrawn = straightWhole_ == whole && !drawnOverflow_ && targetBits == straightBits_ &&
                           target->size() == straightSize_ && requested_.contains(region.boundingRect());
    straightBits_ = targetBits;
    straightSize_ = target->size();
    if (!onlyDrawn) {
        for (const QRect& area : region) {
            const QRect inside = area & bitmap_.rect();
            if (!inside.isEmpty())
                EnlargeInto(bitmap_, inside, whole, targetBits, targetStride, onDevice(inside).topLeft());
        }
        return true;
    }
    // In the order drawn, each clipped to the repaint: a later drawing covers an earlier one.
    for (const DrawnArea& drawn : drawn_) {
        for (const QRect& area : region) {
            const QRect part = drawn.area & area;
            if (part.isEmpty()) continue;
            const QRect to = onDevice(part);
            const size_t rowBytes = sizeof(QRgb) * to.width();
            uchar* line = targetBits + to.top() * targetStride + sizeof(QRgb) * to.left();
            if (drawn.source.isNull()) {
                const uchar* brush = BrushRow(drawn.colour, to.width());
                for (int row = 0; row < to.height(); ++row, line += targetStride) std::memcpy(line, brush, rowBytes);
                continue;
            }
            const QPoint from = (drawn.from + part.topLeft() - drawn.area.topLeft()) * whole;
            const qsizetype fromStride = drawn.source.bytesPerLine();
            const uchar* fromLine = drawn.source.constBits() + from.y() * fromStride + sizeof(QRgb) * from.x();
            for (int row = 0; row < to.height(); ++row, line += targetStride, fromLine += fromStride)
                std::memcpy(line, fromLine, rowBytes);
        }
    }
    return true;
}

// The taps of every device row and column, and the whole copy resampled through them.
void PictureControl::StartResampled() {
    const qreal scale = deviceScale_;
    const QPointF phase = devicePhase_;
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
    ResampleDevice(deviceCopy_.rect());
}

// The device pixels of a cell or a digit depend on its pixels and on the bitmap pixels just around
// it, and the board is made of few pictures in few neighbourhoods: a piece's cells on black, the
// digits in their boxes. Their resampled device pixels are kept and copied again when the same
// pixels come back at the same place within a device pixel.
void PictureControl::Resample(const QRect& area) {
    const auto [left, right] = DeviceSpan(area.left(), area.right() + 1, deviceScale_, devicePhase_.x());
    const auto [top, bottom] = DeviceSpan(area.top(), area.bottom() + 1, deviceScale_, devicePhase_.y());
    const QRect device(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A device pixel that meets the area reaches less than one bitmap pixel beyond it.
    const QRect around = area.adjusted(-1, -1, 1, 1);
    if (area.width() > TileSide || area.height() > TileSide || !bitmap_.rect().contains(around) ||
        !deviceCopy_.rect().contains(device)) {
        ResampleDevice(device & deviceCopy_.rect());
        return;
    }
    const QRgb* source = reinterpret_cast<const QRgb*>(bitmap_.constBits());
    const qsizetype sourceStride = bitmap_.bytesPerLine() / sizeof(QRgb);
    const QRgb* sourceCorner = source + around.top() * sourceStride + around.left();
    QRgb* target = reinterpret_cast<QRgb*>(deviceCopy_.bits());
    const qsizetype targetStride = deviceCopy_.bytesPerLine() / sizeof(QRgb);
    QRgb* targetCorner = target + device.top() * targetStride + device.left();
    const QPointF phase(left - (area.left() * deviceScale_ + devicePhase_.x()),
                        top - (area.top() * deviceScale_ + devicePhase_.y()));
    const QRgb middle = source[(area.top() + area.height() / 2) * sourceStride + area.left() + area.width() / 2];
    const auto copyRows = [](const QRgb* from, qsizetype fromStride, QRgb* to, qsizetype toStride, QSize size) {
        for (int j = 0; j < size.height(); ++j)
            std::memcpy(to + j * toStride, from + j * fromStride, sizeof(QRgb) * size.width());
    };
    const auto sameSource = [&](const Tile& tile) {
        for (int j = 0; j < around.height(); ++j)
            if (std::memcmp(sourceCorner + j * sourceStride, tile.source.data() + j * around.width(),
                            sizeof(QRgb) * around.width()) != 0)
                return false;
        return true;
    };
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& tile = tiles_[i];
        if (tile.middle != middle || tile.size != area.size() || tile.phase != phase || !sameSource(tile)) continue;
        copyRows(tile.device.data(), device.width(), targetCorner, targetStride, device.size());
        // The cells of the piece in play come back with every key: keep them near the front.
        if (i > 0) std::swap(tiles_[i], tiles_[i - 1]);
        return;
    }
    ResampleDevice(device);
    if (tiles_.size() < MaxTiles) tiles_.emplace_back();
    Tile& tile = tiles_[nextTile_];
    nextTile_ = (nextTile_ + 1) % MaxTiles;
    tile.size = area.size();
    tile.phase = phase;
    tile.middle = middle;
    tile.source.resize(around.width() * around.height());
    copyRows(sourceCorner, sourceStride, tile.source.data(), around.width(), around.size());
    tile.device.resize(device.width() * device.height());
    copyRows(targetCorner, targetStride, tile.device.data(), device.width(), device.size());
}

// Separably: each bitmap row is resampled along x once and kept while the device rows that
// take from it are made, then the device rows blend two of those. Bitmap rows alike over the
// area (black ground, the face of a cell) are resampled once between them, and device rows
// that take from alike rows are plain copies.
void PictureControl::ResampleDevice(const QRect& device) {
    if (device.isEmpty()) return;
    const int firstColumn = device.left();
    const int endColumn = device.right() + 1;
    const int firstRow = device.top();
    const int endRow = device.bottom() + 1;
    const int width = endColumn - firstColumn;
    const Tap* columns = columnTaps_.data() + firstColumn;
    const int firstSource = columns[0].near;
    const size_t sourceBytes = sizeof(QRgb) * (columns[width - 1].far - firstSource + 1);
    const uchar* sourceBits = bitmap_.constBits();
    const qsizetype sourceStride = bitmap_.bytesPerLine();
    const auto sourceLine = [=](int row) { return reinterpret_cast<const QRgb*>(sourceBits + row * sourceStride); };
    uchar* targetBits = deviceCopy_.bits();
    const qsizetype targetStride = deviceCopy_.bytesPerLine();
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
