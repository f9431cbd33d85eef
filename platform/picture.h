// picture.h: a control that shows a retained bitmap, and the canvas that paints into that bitmap.
//
// Every drawing lands in the bitmap at once and asks Qt to repaint its rectangle. The window's
// backing store keeps what was painted, so a repaint brings only that rectangle to it, in one of
// three ways:
// - at scale 1, the bitmap's rectangle is copied through the painter as it is (PaintBitmap);
// - at a whole factor, where the backing store is an image of 32-bit pixels that is not shared,
//   straight into that image through QImage::bits(), each bitmap pixel a whole x whole square
//   (PaintIntoWindowImage; a shared image would be copied by bits() instead): a
//   repaint of what was drawn since the last one, into the same image, writes only the squares
//   that differ from what the image shows (Changes, platform/device_copy.h), so a key costs the
//   cells it changed, written once; any other repaint enlarges its whole area;
// - elsewhere (a fractional scale above all), from a copy of the bitmap at the device's resolution
//   (DeviceCopy), brought up to date where squares changed and copied 1:1 (PaintDeviceCopy).
// DropCaches forgets what either of the last two keeps: on a new picture, a change of scale or
// sub-pixel position, a new window image, and a switch between the ways.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/device_copy.h"

class QPainter;

namespace platform {

class Bitmap;
class PictureControl;

// Every change lands in the control's bitmap at once and asks the control to show the changed
// rectangle. Inside a CanvasBatch the rectangles are gathered and the control is asked once, for
// the rectangle around them all.
class Canvas {
public:
    explicit Canvas(PictureControl& owner) : owner_(owner) {}

    void SetBrushColour(const QColor& colour) { brush_ = colour.rgb(); }

    // Copies the bitmap's pixels with its top-left corner at (x, y).
    void Draw(int x, int y, const Bitmap& bitmap);
    // Fills with the brush; the right and bottom edges of r are exclusive, as in (x, y, x + w, y + h).
    void FillRect(int left, int top, int right, int bottom);

private:
    friend class CanvasBatch;
    void Shown(const QRect& area);
    void EndBatch();
    // A row of at least this many pixels of the brush, to copy fills from: the copy moves wider
    // words than a fill. The board fills with one colour, so the row is made once.
    const uchar* BrushRow(int pixels);

    PictureControl& owner_;
    QRgb brush_ = qRgb(255, 255, 255);
    int batches_ = 0;
    QRect gathered_;
    std::vector<QRgb> brushRow_;
};

// Gathers the changes made to a canvas while it lives; batches may nest.
class CanvasBatch {
public:
    explicit CanvasBatch(Canvas& canvas) : canvas_(canvas) { ++canvas_.batches_; }
    ~CanvasBatch();
    CanvasBatch(const CanvasBatch&) = delete;
    CanvasBatch& operator=(const CanvasBatch&) = delete;

private:
    Canvas& canvas_;
};

class PictureControl : public QWidget {
    Q_OBJECT
    // The window descriptions name their picture by resource path: it is then read in place,
    // without a detour through Qt's image readers and a pixmap.
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit PictureControl(QWidget* parent = nullptr);

    // The picture from the window description; the control takes its size.
    void setPictureFile(const QString& path);
    QString pictureFile() const { return pictureFile_; }

    // The retained bitmap, exactly as painted.
    const QImage& Bitmap() const {
        Decode();
        return bitmap_;
    }
    Canvas& GetCanvas() {
        Decode();
        return canvas_;
    }

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class Canvas;
    // Bitmap pixels drawn: Changes notes them, and Show asks Qt to repaint them.
    void Drawn(const QRect& area) { changes_.Drawn(area); }
    void Show(const QRect& area);
    void SetBitmap(QImage image);
    void DropCaches();
    void PaintBitmap(QPainter& painter, const QRegion& region);
    // False, with nothing written, where the window's image cannot be written straight.
    bool PaintIntoWindowImage(QPainter& painter, const QRegion& region, int whole);
    void PaintDeviceCopy(QPainter& painter, const QRegion& region, qreal scale, QPointF phase);
    // A picture named by its file is read when it is first wanted: a hidden window's at its first
    // showing, the board's when the first game is dealt.
    void Decode() const;

    mutable QImage bitmap_;
    QSize size_;
    QString pictureFile_;
    mutable bool pending_ = false;  // pictureFile_ is still to be read into bitmap_
    Canvas canvas_{*this};

    enum class Target { None, Bitmap, WindowImage, DeviceCopy };
    Target painted_ = Target::None;  // the way of the last paint, whose target Changes follows
    bool fractional_ = false;        // the scale of the last paint was not whole
    Changes changes_;
    DeviceCopy deviceCopy_;
    // The window's image the last straight paint went to, and the updates asked for since.
    const uchar* windowBits_ = nullptr;
    QSize windowSize_;
    QRect requested_;
};

}  // namespace platform
