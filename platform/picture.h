// picture.h: a control that shows a retained bitmap, and the canvas that paints into that bitmap.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace platform {

class Bitmap;
class PictureControl;

// Every change lands in the control's bitmap at once and asks the control to show the changed
// rectangle; nothing is kept anywhere else. Inside a CanvasBatch the rectangles are gathered and
// the control is asked once, for the rectangle around them all.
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
    void Changed(const QRect& area);
    void EndBatch();

    PictureControl& owner_;
    QRgb brush_ = qRgb(255, 255, 255);
    int batches_ = 0;
    QRect gathered_;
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
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    // The window descriptions name their picture by resource path: it is then read in place,
    // without a detour through Qt's image readers and a pixmap.
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit PictureControl(QWidget* parent = nullptr);

    // The picture from the window description; the control takes its size.
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return QPixmap::fromImage(Bitmap()); }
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
    void Changed(const QRect& area);

    void SetBitmap(QImage image);
    // A picture named by its file is read when it is first wanted: a hidden window's at its first
    // showing, the board's when the first game is dealt.
    void Decode() const;

    mutable QImage bitmap_;
    QSize size_;
    QString pictureFile_;
    mutable bool pending_ = false;  // pictureFile_ is still to be read into bitmap_
    Canvas canvas_{*this};
    QImage deviceCopy_;  // the bitmap resampled to device pixels, only for a fractional scale
    bool deviceCopyStale_ = true;
};

}  // namespace platform
