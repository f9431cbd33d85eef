// surfaces.h: the grounds and frames that every picture is built from.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <cstdint>

namespace assetgen {

// Deterministic noise: the same arguments give the same value on every run.
double LatticeNoise(int x, int y, uint32_t seed);                     // 0..1, one value per integer point
double ValueNoise(double x, double y, uint32_t seed);                 // 0..1, smooth
double FractalNoise(double x, double y, uint32_t seed, int octaves);  // 0..1, smooth, more detail

// Blue-grey stone tiles of the given edge length, with a joint and a soft bevel on each tile.
QImage StoneGround(QSize size, int tile, uint32_t seed);

// Blue-grey veined marble in tiles of the given size, with white joints.
QImage MarbleGround(QSize size, QSize tile, uint32_t seed);

// A one-pixel ring on the border of r: light along top and left, dark along bottom and right.
void BevelRing(QImage& image, const QRect& r, QRgb light, QRgb dark);

// A black panel in a raised three-pixel grey frame; r is the outer bound, inclusive.
void FramedPanel(QImage& image, const QRect& r);

// Lettering cut into the surface: a light edge below and right, the ink above.
void Engrave(QImage& image, const QPainterPath& path, QColor ink, QColor light, double offset = 0.8);

// Fills a path with antialiasing.
void Fill(QImage& image, const QPainterPath& path, QColor colour);

// A path scaled and moved so that its outline fits into box, centred; keeps the aspect ratio
// unless stretch is set.
QPainterPath FitInto(const QPainterPath& path, const QRectF& box, bool stretch = false);

QRgb Mix(QRgb a, QRgb b, double t);  // t = 0 gives a, 1 gives b
QRgb Shade(QRgb c, double delta);    // adds delta to each channel, clamped

}  // namespace assetgen
