// lettering.h: text as outlines, read straight from the DejaVu font files.
// Outlines rather than the platform's text renderer keep hinting and font matching out of the pixels,
// so the pictures come out the same wherever these font files are installed.
#pragma once

#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QString>

namespace assetgen {

enum class Face { Serif, SerifBold, Sans, SansBold };

// Finds and loads the four faces; returns the missing file names, empty when all were found.
QStringList LoadFaces();

// The outline of text set in face at the given pixel size, baseline at y = 0, starting at x = 0.
// tracking adds that many pixels after every character but the last.
QPainterPath TextPath(Face face, const QString& text, double pixelSize, double tracking = 0.0);

// Capital height of a face at a pixel size (from the outline of "H").
double CapHeight(Face face, double pixelSize);

}  // namespace assetgen
