// picture.h: a control that shows a retained bitmap, and the canvas that paints into that bitmap.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <vector>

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
    // Bitmap pixels that no longer match the device copy.
    void Stale(const QRect& area);
    void Show(const QRect& area);
    // A drawing made in the bitmap: from source (its pixels from `from` on) or, without one, a fill.
    void Drawn(const QRect& area, const QImage* source, QPoint from, QRgb colour);
    void ForgetDrawn();
    QImage Enlarged(const QImage& source, int whole);
    // A row of at least this many pixels of the colour, to copy fills from.
    const uchar* BrushRow(QRgb colour, int pixels);

    void SetBitmap(QImage image);
    bool PaintStraight(QPainter& painter, const QRegion& region, int whole);
    void PaintDeviceCopy(QPainter& painter, const QRegion& region);
    void Enlarge(const QRect& area);
    void StartResampled();
    void Resample(const QRect& area);
    void ResampleDevice(const QRect& device);
    // A picture named by its file is read when it is first wanted: a hidden window's at its first
    // showing, the board's when the first game is dealt.
    void Decode() const;

    mutable QImage bitmap_;
    QSize size_;
    QString pictureFile_;
    mutable bool pending_ = false;  // pictureFile_ is still to be read into bitmap_
    Canvas canvas_{*this};

    // For a screen scale other than 1: the bitmap in the device pixels it covers (enlarged at a
    // whole factor, resampled at a fractional one), for the scale and the sub-pixel position of
    // its last paint, and what has changed since.
    struct Tap {
        int near;
        int far;
        int farWeight;  // 0..256, the share of the far source pixel in this device pixel
    };
    QImage deviceCopy_;
    qreal deviceScale_ = 0;
    int deviceWhole_ = 0;  // the scale when it is whole, else 0
    QPointF devicePhase_;
    std::vector<Tap> columnTaps_;
    std::vector<Tap> rowTaps_;
    std::vector<QRgb> resampledRows_[2];  // two bitmap rows resampled along x, for Resample
    struct Tile {
        QSize size;
        QPointF phase;             // where the area starts inside its first device pixel
        QRgb middle;               // a quick first test before the whole comparison
        std::vector<QRgb> source;  // the area and one pixel around it
        std::vector<QRgb> device;  // every device pixel that meets the area
    };
    struct Enlargement {
        qint64 key;  // the source bitmap's cacheKey
        int whole;
        QImage image;
    };
    static constexpr size_t MaxEnlargements = 24;
    std::vector<Enlargement> enlargements_;
    static constexpr int TileSide = 64;
    static constexpr size_t MaxTiles = 48;
    std::vector<Tile> tiles_;
    size_t nextTile_ = 0;
    // A move changes a few cells: their own rectangles, or once there are many, the one around them.
    static constexpr int StaleSlots = 16;
    QRect stale_[StaleSlots];
    int staleCount_ = 0;
    // For a straight paint (see PaintStraight): its factor last time, 0 if it was not one, and
    // what was drawn since.
    struct DrawnArea {
        QRect area;
        QImage source;  // the source's enlargement, or null for a fill
        QPoint from;    // where the area starts in the source, in its own pixels
        QRgb colour;
    };
    static constexpr size_t MaxDrawn = 64;
    int straightWhole_ = 0;
    std::vector<DrawnArea> drawn_;
    QRect requested_;                      // the updates asked for since
    const uchar* straightBits_ = nullptr;  // the image painted last, to tell a new one
    QSize straightSize_;
    bool drawnOverflow_ = false;
    std::vector<QRgb> brushRow_;
    QRgb brushRowColour_ = 0;
};

}  // namespace platform
