// pictures.cpp: the cell and digit images, the four window pictures and the program icon.
#include "pictures.h"

#include "lettering.h"
#include "surfaces.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen {
namespace {

// Face colours of the nine cell colours; the rules refer to them by index only.
constexpr std::array<QRgb, kBlockCount> kFaces = {
    qRgb(254, 0, 0),   qRgb(0, 2, 255),   qRgb(1, 255, 102), qRgb(255, 255, 0),   qRgb(151, 0, 255),
    qRgb(0, 204, 253), qRgb(254, 153, 0), qRgb(254, 1, 205), qRgb(255, 255, 255),
};

constexpr int kCell = 20;
constexpr int kBevel = 4;

const QColor kInk(22, 28, 38);
const QColor kInkLight(164, 176, 192);

// Which border side a pixel of a square belongs to; corners are split along the diagonals,
// the light side winning on the diagonal itself.
enum class Side { Top, Left, Bottom, Right, Face };

Side sideOf(int x, int y, int size, int bevel)
{
    const int top = y;
    const int left = x;
    const int bottom = size - 1 - y;
    const int right = size - 1 - x;
    if (std::min({top, left, bottom, right}) >= bevel)
        return Side::Face;
    const int nearest = std::min({top, left, bottom, right});
    if (top == nearest && top <= right)
        return Side::Top;
    if (left == nearest && left <= bottom)
        return Side::Left;
    if (bottom == nearest)
        return Side::Bottom;
    return Side::Right;
}

// Paints a bevelled square like the cell images, at any size; used by the emblem and the icon too.
void paintBevelledSquare(QImage &img, int ox, int oy, int size, int bevel, QRgb face)
{
    const bool white = face == qRgb(255, 255, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Side side = sideOf(x, y, size, bevel);
            // Depth into the bevel: 0 at the outer edge, growing toward the face.
            const int depth = std::min({x, y, size - 1 - x, size - 1 - y});
            const double fade = bevel > 1 ? double(depth) / double(bevel - 1) : 0.0;
            QRgb c = face;
            switch (side) {
            case Side::Top: c = mix(face, qRgb(255, 255, 255), 0.62 - 0.26 * fade); break;
            case Side::Left: c = mix(face, qRgb(255, 255, 255), 0.44 - 0.20 * fade); break;
            case Side::Bottom:
                c = white ? mix(face, qRgb(0, 0, 0), 0.46 - 0.18 * fade) : mix(face, qRgb(0, 0, 0), 0.56 - 0.22 * fade);
                break;
            case Side::Right:
                c = white ? mix(face, qRgb(0, 0, 0), 0.34 - 0.14 * fade) : mix(face, qRgb(0, 0, 0), 0.42 - 0.18 * fade);
                break;
            case Side::Face: break;
            }
            img.setPixel(ox + x, oy + y, c);
        }
    }
}

void fillRect(QImage &img, const QRect &r, QRgb c)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            img.setPixel(x, y, c);
}

// A word in dark capitals, letter-spaced to fill the box's width, engraved into the stone.
void engravedLabel(QImage &img, const QString &word, const QRect &bounds)
{
    // Leave one pixel right and below for the light edge of the engraving.
    const QRectF box(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    const double cap = capHeight(Face::SerifBold, 100.0);
    const double size = 100.0 * box.height() / cap;
    const QPainterPath plain = textPath(Face::SerifBold, word, size);
    const double spare = box.width() - plain.boundingRect().width();
    const double tracking = std::max(0.0, spare / std::max<qsizetype>(1, word.size() - 1));
    QPainterPath path = textPath(Face::SerifBold, word, size, tracking);
    path = fitInto(path, box, true);
    engrave(img, path, kInk, kInkLight);
}

// The four pieces of the emblem and the icon, on a 4 x 4 grid; 0 is empty.
constexpr std::array<std::array<int, 4>, 4> kMark = {{
    {1, 1, 1, 0},
    {1, 4, 4, 4},
    {2, 2, 3, 4},
    {0, 2, 3, 3},
}};
// Cell colours (face table indices) of the four pieces: red, yellow, blue, green.
constexpr std::array<int, 5> kMarkFace = {-1, 0, 1, 2, 3};

void paintMark(QImage &img, int ox, int oy, int cell, int bevel)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (const int piece = kMark[row][col])
                paintBevelledSquare(img, ox + col * cell, oy + row * cell, cell, bevel, kFaces[kMarkFace[piece]]);
}

void paintEmblem(QImage &img, const QRect &area)
{
    // A slate plaque with a raised rim, the pieces of the icon and the name.
    QPainterPath plaque;
    plaque.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    fill(img, plaque.translated(0.0, 0.0), QColor(186, 196, 210));
    QPainterPath lower;
    lower.addRoundedRect(QRectF(area).adjusted(1.5, 1.5, -0.5, -0.5), 8.5, 8.5);
    fill(img, lower, QColor(40, 46, 58));
    QPainterPath face;
    face.addRoundedRect(QRectF(area).adjusted(2.5, 2.5, -2.5, -2.5), 7, 7);
    fill(img, face, QColor(58, 66, 82));
    QPainterPath inner;
    inner.addRoundedRect(QRectF(area).adjusted(5.5, 5.5, -5.5, -5.5), 5, 5);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 132, 88), 1.0));
    p.drawPath(inner);
    p.end();

    const int cell = 10;
    const int markX = area.left() + (area.width() - 4 * cell) / 2;
    const int markY = area.top() + 9;
    paintMark(img, markX, markY, cell, 2);

    const QRectF nameBox(area.left() + 12, markY + 4 * cell + 7, area.width() - 24, 10);
    QPainterPath name = textPath(Face::SerifBold, QStringLiteral("MORVANTA"), 20.0, 2.0);
    name = fitInto(name, nameBox);
    fill(img, name.translated(0.7, 0.7), QColor(20, 22, 28));
    fill(img, name, QColor(226, 200, 132));
}

} // namespace

QImage blockImage(int index)
{
    QImage img(kCell, kCell, QImage::Format_RGB32);
    paintBevelledSquare(img, 0, 0, kCell, kBevel, kFaces[size_t(index)]);
    return img;
}

QImage digitImage(int digit)
{
    // Drawn four times larger and reduced, then held to a few grey steps.
    constexpr int scale = 4;
    QImage big(kCell * scale, kCell * scale, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 0));
    const QString all = QStringLiteral("0123456789");
    const double height = 14.0 * scale;
    const double ref = textPath(Face::SerifBold, all, 100.0).boundingRect().height();
    const double size = 100.0 * height / ref;
    const QPainterPath refPath = textPath(Face::SerifBold, all, size);
    QPainterPath path = textPath(Face::SerifBold, QString::number(digit), size);
    // Common baseline for all ten: the tallest figures span rows 3 to 16.
    const double top = 3.0 * scale - refPath.boundingRect().top();
    const QRectF b = path.boundingRect();
    const double left = std::round((kCell * scale - b.width()) / 2.0 / scale) * scale - b.left();
    path.translate(left, top);
    fill(big, path, Qt::white);

    QImage img(kCell, kCell, QImage::Format_Indexed8);
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp << qRgb(i, i, i);
    img.setColorTable(ramp);
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            int sum = 0;
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx)
                    sum += qGreen(big.pixel(x * scale + sx, y * scale + sy));
            const double v = sum / double(scale * scale) / 255.0;
            // Five steps: black, three greys for the smoothing, white.
            const int step = int(std::lround(std::pow(v, 0.85) * 4.0));
            static constexpr std::array<int, 5> kTones = {0, 72, 136, 196, 255};
            img.setPixel(x, y, uint(kTones[size_t(step)]));
        }
    }
    return img;
}

QImage boardPicture()
{
    QImage img = stoneGround(QSize(420, 420), 35, 11);

    // The well: black from (8, 8), a light wall along the bottom and right, a dark edge outside it.
    fillRect(img, QRect(QPoint(8, 8), QPoint(269, 409)), qRgb(0, 0, 0));
    fillRect(img, QRect(QPoint(270, 8), QPoint(271, 411)), qRgb(150, 160, 174));
    fillRect(img, QRect(QPoint(8, 410), QPoint(271, 411)), qRgb(150, 160, 174));
    img.setPixel(270, 8, qRgb(96, 104, 116));
    img.setPixel(8, 410, qRgb(96, 104, 116));
    fillRect(img, QRect(QPoint(272, 8), QPoint(274, 414)), qRgb(34, 39, 48));
    fillRect(img, QRect(QPoint(8, 412), QPoint(274, 414)), qRgb(34, 39, 48));

    framedPanel(img, QRect(QPoint(280, 26), QPoint(409, 54)));
    framedPanel(img, QRect(QPoint(280, 76), QPoint(409, 104)));
    framedPanel(img, QRect(QPoint(280, 125), QPoint(409, 154)));
    framedPanel(img, QRect(QPoint(280, 176), QPoint(409, 304)));

    engravedLabel(img, QStringLiteral("SCORE"), QRect(QPoint(282, 14), QPoint(346, 23)));
    engravedLabel(img, QStringLiteral("LINES"), QRect(QPoint(281, 62), QPoint(333, 72)));
    engravedLabel(img, QStringLiteral("BLOCKS"), QRect(QPoint(281, 110), QPoint(351, 122)));
    engravedLabel(img, QStringLiteral("PREVIEW"), QRect(QPoint(281, 163), QPoint(380, 174)));

    paintEmblem(img, QRect(QPoint(289, 318), QPoint(400, 395)));
    return img;
}

QImage recordsPicture()
{
    QImage img = stoneGround(QSize(396, 327), 33, 23);
    framedPanel(img, QRect(QPoint(147, 4), QPoint(248, 36)));
    framedPanel(img, QRect(QPoint(9, 40), QPoint(387, 242)));
    // A raised bar parts the headings from the ten rows.
    const int l = 12;
    const int r = 384;
    fillRect(img, QRect(QPoint(l, 60), QPoint(r, 60)), qRgb(184, 192, 204));
    fillRect(img, QRect(QPoint(l, 61), QPoint(r, 64)), qRgb(128, 136, 150));
    fillRect(img, QRect(QPoint(l, 65), QPoint(r, 65)), qRgb(84, 92, 106));
    fillRect(img, QRect(QPoint(l, 66), QPoint(r, 66)), qRgb(44, 50, 60));
    // The level panels sit a little higher than the labels' top so the frame clears the text.
    framedPanel(img, QRect(QPoint(68, 255), QPoint(147, 282)));
    framedPanel(img, QRect(QPoint(159, 255), QPoint(237, 282)));
    framedPanel(img, QRect(QPoint(248, 255), QPoint(327, 282)));
    framedPanel(img, QRect(QPoint(68, 286), QPoint(327, 310)));
    return img;
}

QImage dialogPicture()
{
    QImage img = stoneGround(QSize(180, 100), 30, 37);
    // A sunken slot around the place of the edit box.
    bevelRing(img, QRect(QPoint(10, 13), QPoint(168, 42)), qRgb(56, 62, 74), qRgb(170, 180, 194));
    bevelRing(img, QRect(QPoint(11, 14), QPoint(167, 41)), qRgb(36, 42, 52), qRgb(132, 142, 156));
    framedPanel(img, QRect(QPoint(31, 60), QPoint(149, 85)));
    return img;
}

QImage aboutPicture(const QString &version)
{
    QImage img = marbleGround(QSize(220, 200), QSize(55, 50), 41);

    QPainterPath title = textPath(Face::SerifBold, QStringLiteral("Morvanta"), 40.0);
    title = fitInto(title, QRectF(16, 10, 188, 34));
    engrave(img, title, QColor(24, 30, 44), QColor(236, 240, 246), 1.0);

    // A thin rule with a diamond under the title.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 48, 64), 1.0));
    p.drawLine(QPointF(30, 52.5), QPointF(100, 52.5));
    p.drawLine(QPointF(120, 52.5), QPointF(190, 52.5));
    QPainterPath diamond;
    diamond.moveTo(110, 48.5);
    diamond.lineTo(114, 52.5);
    diamond.lineTo(110, 56.5);
    diamond.lineTo(106, 52.5);
    diamond.closeSubpath();
    p.fillPath(diamond, QColor(40, 48, 64));
    p.end();

    const std::array<std::pair<QString, QString>, 5> lines = {{
        {QStringLiteral("Автор:"), QStringLiteral("Команда Morvanta")},
        {QStringLiteral("Почта:"), QStringLiteral("нет")},
        {QStringLiteral("Сайт:"), QStringLiteral("нет")},
        {QStringLiteral("Версия:"), version},
        {QStringLiteral("Статус:"), QStringLiteral("первый выпуск")},
    }};
    for (size_t i = 0; i < lines.size(); ++i) {
        const double baseline = 75.0 + 17.0 * double(i);
        const QPainterPath label = textPath(Face::SansBold, lines[i].first, 11.0).translated(16, baseline);
        fill(img, label, QColor(24, 30, 44));
        QPainterPath underline;
        underline.addRect(QRectF(16, baseline + 2, label.boundingRect().right() - 16, 1));
        fill(img, underline, QColor(24, 30, 44));
        const QPainterPath value = textPath(Face::Sans, lines[i].second, 11.0).translated(84, baseline);
        fill(img, value.translated(1, 1), QColor(30, 36, 50));
        fill(img, value, Qt::white);
    }

    framedPanel(img, QRect(QPoint(71, 156), QPoint(149, 184)));
    return img;
}

QImage iconSixteenColours(int size)
{
    // The standard 16-colour table, in its usual order.
    const QVector<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    enum { Black = 0, Maroon = 1, Green = 2, Olive = 3, Navy = 4, Silver = 7, Grey = 8, Red = 9, Lime = 10,
           Yellow = 11, Blue = 12 };
    struct Piece { int bright; int dark; };
    const std::array<Piece, 5> pieces = {{{Black, Black}, {Red, Maroon}, {Blue, Navy}, {Lime, Green}, {Yellow, Olive}}};

    QImage img(size, size, QImage::Format_Indexed8);
    img.setColorTable(table);
    img.fill(uint(Black));
    const int cell = size / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = kMark[row][col];
            if (!piece)
                continue;
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    int c = pieces[size_t(piece)].bright;
                    if (y == 0 || x == 0)
                        c = Silver;
                    else if (y == cell - 1 || x == cell - 1)
                        c = Grey;
                    else if (cell > 4 && (y == cell - 2 || x == cell - 2))
                        c = pieces[size_t(piece)].dark;
                    img.setPixel(col * cell + x, row * cell + y, uint(c));
                }
            }
        }
    }
    return img;
}

QImage iconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 255));
    const int cell = size / 4;
    const int rim = std::max(1, size / 32);
    const int bevel = std::max(1, (cell - 2 * rim) / 5);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = kMark[row][col];
            if (!piece)
                continue;
            const int ox = col * cell;
            const int oy = row * cell;
            // Grey rim: light on top and left, darker on bottom and right.
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const Side s = sideOf(x, y, cell, rim);
                    if (s == Side::Face)
                        continue;
                    const QRgb c = (s == Side::Top || s == Side::Left) ? qRgb(200, 200, 204) : qRgb(118, 118, 124);
                    img.setPixel(ox + x, oy + y, c);
                }
            paintBevelledSquare(img, ox + rim, oy + rim, cell - 2 * rim, bevel, kFaces[kMarkFace[piece]]);
        }
    }
    return img;
}

QString iconSvg()
{
    // The same drawing as iconImage, on a 256-unit canvas.
    const int cell = 64;
    const int rim = 8;
    const int bevel = 9;
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Morvanta</title>\n"
        "  <rect width=\"256\" height=\"256\" fill=\"#000000\"/>\n");
    auto hex = [](QRgb c) { return QColor(c).name(); };
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = kMark[row][col];
            if (!piece)
                continue;
            const QRgb face = kFaces[kMarkFace[piece]];
            const int x0 = col * cell;
            const int y0 = row * cell;
            const int x1 = x0 + cell;
            const int y1 = y0 + cell;
            auto poly = [&](const QString &points, const QString &colour) {
                svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(points, colour);
            };
            auto pts = [](std::initializer_list<std::pair<int, int>> list) {
                QStringList s;
                for (const auto &p : list)
                    s << QStringLiteral("%1,%2").arg(p.first).arg(p.second);
                return s.join(QLatin1Char(' '));
            };
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"#76767c\"/>\n")
                       .arg(x0).arg(y0).arg(cell);
            poly(pts({{x0, y0}, {x1, y0}, {x0, y1}}), QStringLiteral("#c8c8cc"));
            const int a0 = x0 + rim, b0 = y0 + rim, a1 = x1 - rim, b1 = y1 - rim;
            const int c0 = a0 + bevel, d0 = b0 + bevel, c1 = a1 - bevel, d1 = b1 - bevel;
            poly(pts({{a0, b0}, {a1, b0}, {c1, d0}, {c0, d0}}), hex(mix(face, qRgb(255, 255, 255), 0.5)));
            poly(pts({{a0, b0}, {c0, d0}, {c0, d1}, {a0, b1}}), hex(mix(face, qRgb(255, 255, 255), 0.34)));
            poly(pts({{a0, b1}, {c0, d1}, {c1, d1}, {a1, b1}}), hex(mix(face, qRgb(0, 0, 0), 0.45)));
            poly(pts({{a1, b0}, {a1, b1}, {c1, d1}, {c1, d0}}), hex(mix(face, qRgb(0, 0, 0), 0.33)));
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"%4\"/>\n")
                       .arg(c0).arg(d0).arg(c1 - c0).arg(hex(face));
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

} // namespace assetgen
