// bitmap.h: bitmaps loaded from the program's own resources by name.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/error.h"

namespace platform {

class Bitmap {
public:
    // Finds the image among the program's resources whatever the case of the name;
    // throws platform::Error when there is none.
    void LoadFromResourceName(const QString& name);

    const QImage& Image() const { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

private:
    QImage image_;  // always Format_RGB32, so the canvas copies it row by row
};

// Resource path of the image whose name, without the extension, matches name ignoring case;
// empty when there is none.
QString FindImageResource(const QString& name);
// The error a missing image resource raises: "Ресурс NAME не найден".
Error ImageResourceMissing(const QString& name);

// General reads every depth through one loop; Fastest takes a loop of its own for the depths that
// have one (24 bits; 32 bits stored top down), with the same pixels.
enum class BitmapDecoding { Fastest, General };

// An uncompressed Windows bitmap file (1, 4, 8, 24 or 32 bits per pixel) as Format_RGB32;
// a null image for any other file. Reading it is a copy of its pixels, with no image plugin.
QImage DecodeBitmapFile(const QByteArray& bytes, BitmapDecoding decoding = BitmapDecoding::Fastest);

// The image of a resource path as Format_RGB32: read in place by DecodeBitmapFile when it is a
// plain bitmap, through Qt's image readers otherwise; a null image when there is none.
QImage ReadImageResource(const QString& path);

// The size of the plain bitmap at a resource path, read from its header alone; an invalid size
// for anything else.
QSize BitmapFileSize(const QString& path);

// The side x side image of an icon file in the resources, its mask as transparency;
// a null image when the file holds none of that size in a form DecodeBitmapFile knows.
QImage ReadIconImage(const QString& path, int side);

}  // namespace platform
