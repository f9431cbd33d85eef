// surfaces.cpp: noise, stone, marble, frames and engraved lettering.
#include "surfaces.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Paints textured grounds pixel by pixel from seeded noise, and draws frames and filled paths onto
// images. A hash of integer coordinates gives the raw values; ValueNoise blends four of them,
// FractalNoise adds up several scales, and the two ground functions turn the results into tone,
// grain and veins. The frame and lettering functions work in place on an image the caller passes
// in. No state is kept between calls.
uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic lets negative coordinates and overflowing products wrap in a defined
    // way.
    uint32_t h = seed * 0x9e3779b9u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

int Clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

}  // namespace

// Keeps the upper 24 bits of the hash and divides by 2^24, so 1.0 itself is never reached.
double LatticeNoise(int x, int y, uint32_t seed) { return double(Hash(x, y, seed) >> 8) / double(1u << 24); }

double ValueNoise(double x, double y, uint32_t seed) {
    // floor, not a cast, keeps the fraction within 0..1 left of zero: -0.25 lies in cell -1 at
    // 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = int(fx);
    const int iy = int(fy);
    const double tx = Smooth(x - fx);
    const double ty = Smooth(y - fy);
    const double a = LatticeNoise(ix, iy, seed);
    const double b = LatticeNoise(ix + 1, iy, seed);
    const double c = LatticeNoise(ix, iy + 1, seed);
    const double d = LatticeNoise(ix + 1, iy + 1, seed);
    // Blends along x on both rows, then between the rows along y; at whole coordinates the result
    // is exactly the lattice value.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Halves the weight and doubles the frequency at each octave. Needs at least one octave, because
// the sum is divided by the total weight: 1.875 for four octaves.
double FractalNoise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // A seed of its own keeps one octave from repeating the lattice values of another.
        sum += weight * ValueNoise(x, y, seed + uint32_t(o) * 101u);
        total += weight;
        weight *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

// t is not limited here, only the resulting channels are. The result is opaque whatever alpha a
// and b have.
QRgb Mix(QRgb a, QRgb b, double t) {
    return qRgb(Clamp255(qRed(a) + (qRed(b) - qRed(a)) * t), Clamp255(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                Clamp255(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

QRgb Shade(QRgb c, double delta) {
    return qRgb(Clamp255(qRed(c) + delta), Clamp255(qGreen(c) + delta), Clamp255(qBlue(c) + delta));
}

QImage StoneGround(QSize size, int tile, uint32_t seed) {
    QImage img(size, QImage::Format_RGB32);
    const QRgb base = qRgb(104, 117, 134);
    const QRgb joint = qRgb(50, 57, 69);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // tile is a divisor and must be positive. With 20, columns 0, 20 and 40 are joints.
            const int tx = x / tile;
            const int ty = y / tile;
            const int lx = x % tile;
            const int ly = y % tile;
            if (lx == 0 || ly == 0) {
                img.setPixel(x, y, Shade(joint, (LatticeNoise(x, y, seed + 7) - 0.5) * 8.0));
                continue;
            }
            // Each tile is cut from a slightly different stone, with cloudy grain and fine speckles.
            const double tileTone = (LatticeNoise(tx, ty, seed) - 0.5) * 16.0;
            // Taken from red and added to blue, so a tile turns up to 3 levels warmer or cooler
            // while green stays put.
            const double tileTint = (LatticeNoise(tx, ty, seed + 1) - 0.5) * 6.0;
            // Sampled at picture coordinates, so the clouds run on across the joints.
            const double cloud = (FractalNoise(x / 11.0, y / 11.0, seed + 2, 4) - 0.5) * 26.0;
            const double grain = (LatticeNoise(x, y, seed + 3) - 0.5) * 7.0;
            double edge = 0.0;
            if (lx == 1 || ly == 1)
                edge += 22.0;
            else if (lx == 2 || ly == 2)
                edge += 8.0;
            // Tested apart from the light edges so that both can apply: a pixel with lx at 1 and
            // ly at tile - 1 gets 22 - 24 = -2.
            if (lx == tile - 1 || ly == tile - 1)
                edge -= 24.0;
            else if (lx == tile - 2 || ly == tile - 2)
                edge -= 9.0;
            const double v = tileTone + cloud + grain + edge;
            img.setPixel(x, y,
                         qRgb(Clamp255(qRed(base) + v - tileTint), Clamp255(qGreen(base) + v),
                              Clamp255(qBlue(base) + v + tileTint)));
        }
    }
    return img;
}

QImage MarbleGround(QSize size, QSize tile, uint32_t seed) {
    QImage img(size, QImage::Format_RGB32);
    const QRgb light = qRgb(150, 165, 186);
    const QRgb deep = qRgb(104, 119, 142);
    const QRgb vein = qRgb(64, 76, 98);
    const QRgb streak = qRgb(214, 222, 234);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int tx = x / tile.width();
            const int ty = y / tile.height();
            const int lx = x % tile.width();
            const int ly = y % tile.height();
            // The picture's own edge is a joint too, so the floor looks laid inside a border.
            if (lx == 0 || ly == 0 || x == size.width() - 1 || y == size.height() - 1) {
                img.setPixel(x, y, qRgb(238, 241, 245));
                continue;
            }
            // Every tile has its own vein direction, as if cut from a different part of the block.
            const double angle = 0.35 + LatticeNoise(tx, ty, seed) * 2.4;
            const double dx = std::cos(angle);
            const double dy = std::sin(angle);
            // The noise seed changes with the tile, so the pattern breaks off at each joint.
            const uint32_t s = seed + uint32_t(tx * 31 + ty * 17);
            const double warp = FractalNoise(x / 41.0, y / 41.0, s + 5, 4);
            const double cloud = FractalNoise(x / 29.0, y / 29.0, s + 9, 4);
            const double along = (x * dx + y * dy) / 17.0;
            const double phase = along + warp * 4.0;
            // Peaks where the sine crosses zero, about every 53 pixels before warping. The power
            // keeps the line thin: a sine of 0.1 already leaves only 0.23.
            const double veinLine = std::pow(1.0 - std::fabs(std::sin(phase)), 14.0);
            // Uses the direction at right angles to the veins, so streaks cross them; the higher
            // power makes them thinner still.
            const double across = (x * dy - y * dx) / 23.0 + cloud * 3.0;
            const double streakLine = std::pow(1.0 - std::fabs(std::sin(across)), 22.0);
            // Stretches the contrast: cloud below about 0.22 is fully deep, above about 0.78 fully
            // light, and 0.5 stays halfway.
            QRgb c = Mix(deep, light, std::clamp(cloud * 1.8 - 0.4, 0.0, 1.0));
            c = Mix(c, vein, veinLine * (0.35 + 0.4 * warp));
            c = Mix(c, streak, streakLine * 0.35);
            // The reverse of StoneGround's bevel: dark at top and left, light at bottom and right.
            // Where both meet, dark wins.
            if (lx == 1 || ly == 1)
                c = Shade(c, -18);
            else if (lx == tile.width() - 1 || ly == tile.height() - 1)
                c = Shade(c, 12);
            img.setPixel(x, y, c);
        }
    }
    return img;
}

void BevelRing(QImage& image, const QRect& r, QRgb light, QRgb dark) {
    for (int x = r.left(); x <= r.right(); ++x) {
        // The two mixed corners are settled here: top right goes dark, bottom left light.
        image.setPixel(x, r.top(), x == r.right() ? dark : light);
        image.setPixel(x, r.bottom(), x == r.left() ? light : dark);
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        image.setPixel(r.left(), y, light);
        image.setPixel(r.right(), y, dark);
    }
}

void FramedPanel(QImage& image, const QRect& r) {
    BevelRing(image, r, qRgb(200, 207, 217), qRgb(52, 58, 68));
    BevelRing(image, r.adjusted(1, 1, -1, -1), qRgb(158, 166, 178), qRgb(108, 116, 128));
    // Light and dark swap sides in the innermost ring, so the panel looks sunk into its raised
    // frame.
    BevelRing(image, r.adjusted(2, 2, -2, -2), qRgb(60, 66, 76), qRgb(176, 184, 196));
    // Three pixels go on each side: an outer width of 20 leaves 14 black columns.
    const QRect inside = r.adjusted(3, 3, -3, -3);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
}

void Fill(QImage& image, const QPainterPath& path, QColor colour) {
    // The painter ends with this function, leaving the image free for setPixel again. QPainter
    // cannot draw on Indexed8 images.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, colour);
}

void Engrave(QImage& image, const QPainterPath& path, QColor ink, QColor light, double offset) {
    // The light copy must come first: the ink then covers all of it but the shifted rim.
    Fill(image, path.translated(offset, offset), light);
    Fill(image, path, ink);
}

QPainterPath FitInto(const QPainterPath& path, const QRectF& box, bool stretch) {
    const QRectF b = path.boundingRect();
    // The outline's width and height are divisors, so the path must have an extent.
    double sx = box.width() / b.width();
    double sy = box.height() / b.height();
    // The tighter side decides: a 10 x 20 outline in a 100 x 100 box gets factors 10 and 5, and
    // becomes 50 x 100.
    if (!stretch) sx = sy = std::min(sx, sy);
    // The last call acts on the points first: the outline's centre moves to the origin, is scaled
    // there, then moves to the box's centre.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(sx, sy);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

}  // namespace assetgen
