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
constexpr std::array<QRgb, BlockCount> Faces = {
    qRgb(254, 0, 0),   qRgb(0, 2, 255),   qRgb(1, 255, 102), qRgb(255, 255, 0),   qRgb(151, 0, 255),
    qRgb(0, 204, 253), qRgb(254, 153, 0), qRgb(254, 1, 205), qRgb(255, 255, 255),
};

constexpr int Cell = 20;
constexpr int Bevel = 4;

const QColor Ink(22, 28, 38);
// The lit lower edge of each engraved stroke: near white and a whole pixel down and right, so the
// dark letters stand off the blue-grey stone.
const QColor InkLight(232, 238, 246);
constexpr double InkLightOffset = 1.0;

// Which border side a pixel of a square belongs to; corners are split along the diagonals,
// the light side winning on the diagonal itself.
enum class Side { Top, Left, Bottom, Right, Face };

Side SideOf(int x, int y, int width, int height, int bevel) {
    const int top = y;
    const int left = x;
    const int bottom = height - 1 - y;
    const int right = width - 1 - x;
    if (std::min({top, left, bottom, right}) >= bevel) return Side::Face;
    const int nearest = std::min({top, left, bottom, right});
    if (top == nearest && top <= right) return Side::Top;
    if (left == nearest && left <= bottom) return Side::Left;
    if (bottom == nearest) return Side::Bottom;
    return Side::Right;
}

// Paints a bevelled square like the cell images, at any size; the emblem and the icon use it too.
void PaintBevelledRect(QImage& img, const QRect& r, int bevel, QRgb face) {
    const bool white = face == qRgb(255, 255, 255);
    const int w = r.width();
    const int h = r.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Depth into the bevel: 0 at the outer edge, growing toward the face.
            const int depth = std::min({x, y, w - 1 - x, h - 1 - y});
            const double fade = bevel > 1 ? double(depth) / double(bevel - 1) : 0.0;
            QRgb c = face;
            switch (SideOf(x, y, w, h, bevel)) {
            case Side::Top: c = Mix(face, qRgb(255, 255, 255), 0.62 - 0.26 * fade); break;
            case Side::Left: c = Mix(face, qRgb(255, 255, 255), 0.44 - 0.20 * fade); break;
            case Side::Bottom: c = Mix(face, qRgb(0, 0, 0), white ? 0.46 - 0.18 * fade : 0.56 - 0.22 * fade); break;
            case Side::Right: c = Mix(face, qRgb(0, 0, 0), white ? 0.34 - 0.14 * fade : 0.42 - 0.18 * fade); break;
            case Side::Face: break;
            }
            img.setPixel(r.left() + x, r.top() + y, c);
        }
    }
}

void PaintBevelledSquare(QImage& img, int ox, int oy, int size, int bevel, QRgb face) {
    PaintBevelledRect(img, QRect(ox, oy, size, size), bevel, face);
}

void FillRect(QImage& img, const QRect& r, QRgb c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) img.setPixel(x, y, c);
}

// A word in dark capitals filling the box: widened a little, then letter-spaced, engraved into the stone.
void EngravedLabel(QImage& img, const QString& word, const QRect& bounds) {
    // Leave one pixel right and below for the light edge of the engraving.
    const QRectF box(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    const double cap = CapHeight(Face::SerifBold, 100.0);
    const double size = 100.0 * box.height() / cap;
    const double natural = TextPath(Face::SerifBold, word, size).boundingRect().width();
    const double widen = std::clamp(box.width() / natural, 1.0, 1.18);
    const double spare = box.width() / widen - natural;
    const double tracking = std::max(0.0, spare / double(std::max<qsizetype>(1, word.size() - 1)));
    QPainterPath path = TextPath(Face::SerifBold, word, size, tracking);
    path = FitInto(path, box, true);
    Engrave(img, path, Ink, InkLight, InkLightOffset);
}

// The four pieces of the emblem and the icon, on a 4 x 4 grid; 0 is empty.
constexpr std::array<std::array<int, 4>, 4> Mark = {{
    {1, 1, 1, 0},
    {1, 4, 4, 4},
    {2, 2, 3, 4},
    {0, 2, 3, 3},
}};
// Cell colours (face table indices) of the four pieces: red, yellow, blue, green.
constexpr std::array<int, 5> MarkFace = {-1, 0, 1, 2, 3};

bool Outline(int row, int col, int dr, int dc) {
    const int r = row + dr;
    const int c = col + dc;
    return r < 0 || r > 3 || c < 0 || c > 3 || Mark[size_t(r)][size_t(c)] != Mark[size_t(row)][size_t(col)];
}

// One square of a piece in the mark: its rim widths on the four sides, zero where the same piece goes on.
struct MarkCell {
    int x0, y0, x1, y1;  // the square, right and bottom exclusive
    int top, left, bottom, right;
    QRect FaceRect() const { return QRect(QPoint(x0 + left, y0 + top), QPoint(x1 - 1 - right, y1 - 1 - bottom)); }
};

MarkCell MarkCellAt(int row, int col, int cell, int rim) {
    return {col * cell,
            row * cell,
            (col + 1) * cell,
            (row + 1) * cell,
            Outline(row, col, -1, 0) ? rim : 0,
            Outline(row, col, 0, -1) ? rim : 0,
            Outline(row, col, 1, 0) ? rim : 0,
            Outline(row, col, 0, 1) ? rim : 0};
}

// Whether a pixel of a square's rim lies on its light (top, left) side; mitred where two rims meet.
bool RimIsLight(const MarkCell& m, int x, int y) {
    const int dt = y - m.y0;
    const int dl = x - m.x0;
    const int db = m.y1 - 1 - y;
    const int dr = m.x1 - 1 - x;
    const bool inTop = dt < m.top;
    const bool inLeft = dl < m.left;
    const bool inBottom = db < m.bottom;
    const bool inRight = dr < m.right;
    if ((inTop || inLeft) && !(inBottom || inRight)) return true;
    if ((inBottom || inRight) && !(inTop || inLeft)) return false;
    if (inTop && inRight) return dt <= dr;
    return dl <= db;  // left and bottom
}

// The pieces of the mark with grey rims along their outlines; each square keeps its own bevel.
void PaintMark(QImage& img, int ox, int oy, int cell, int rim) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = Mark[size_t(row)][size_t(col)];
            if (!piece) continue;
            const MarkCell m = MarkCellAt(row, col, cell, rim);
            const QRect face = m.FaceRect();
            for (int y = m.y0; y < m.y1; ++y)
                for (int x = m.x0; x < m.x1; ++x)
                    if (!face.contains(x, y))
                        img.setPixel(ox + x, oy + y, RimIsLight(m, x, y) ? qRgb(204, 206, 212) : qRgb(112, 114, 122));
            // Faces of a few pixels stay flat: a bevel there would only blur the colour.
            const int side = std::min(face.width(), face.height());
            const int bevel = side >= 8 ? side / 5 : 0;
            PaintBevelledRect(img, face.translated(ox, oy), bevel, Faces[size_t(MarkFace[size_t(piece)])]);
        }
    }
}

void PaintEmblem(QImage& img, const QRect& area) {
    // A slate plaque with a raised rim, the pieces of the icon and the name.
    QPainterPath plaque;
    plaque.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    Fill(img, plaque.translated(0.0, 0.0), QColor(186, 196, 210));
    QPainterPath lower;
    lower.addRoundedRect(QRectF(area).adjusted(1.5, 1.5, -0.5, -0.5), 8.5, 8.5);
    Fill(img, lower, QColor(40, 46, 58));
    QPainterPath face;
    face.addRoundedRect(QRectF(area).adjusted(2.5, 2.5, -2.5, -2.5), 7, 7);
    Fill(img, face, QColor(58, 66, 82));
    QPainterPath inner;
    inner.addRoundedRect(QRectF(area).adjusted(5.5, 5.5, -5.5, -5.5), 5, 5);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 132, 88), 1.0));
    p.drawPath(inner);
    p.end();

    const int cell = 11;
    const int markX = area.left() + (area.width() - 4 * cell) / 2;
    const int markY = area.top() + 8;
    PaintMark(img, markX, markY, cell, 1);

    const QRectF nameBox(area.left() + 12, markY + 4 * cell + 6, area.width() - 24, 10);
    QPainterPath name = TextPath(Face::SerifBold, QStringLiteral("MORVANTA"), 20.0, 2.0);
    name = FitInto(name, nameBox);
    Fill(img, name.translated(0.7, 0.7), QColor(20, 22, 28));
    Fill(img, name, QColor(226, 200, 132));
}

}  // namespace

QImage BlockImage(int index) {
    QImage img(Cell, Cell, QImage::Format_RGB32);
    PaintBevelledSquare(img, 0, 0, Cell, Bevel, Faces[size_t(index)]);
    return img;
}

QImage DigitImage(int digit) {
    // Drawn four times larger and reduced, then held to a few grey steps.
    constexpr int scale = 4;
    QImage big(Cell * scale, Cell * scale, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 0));
    const QString all = QStringLiteral("0123456789");
    const double height = 14.0 * scale;
    const double ref = TextPath(Face::SerifBold, all, 100.0).boundingRect().height();
    const double size = 100.0 * height / ref;
    const QPainterPath refPath = TextPath(Face::SerifBold, all, size);
    QPainterPath path = TextPath(Face::SerifBold, QString::number(digit), size);
    // Common baseline for all ten: the tallest figures span rows 3 to 16.
    const double top = 3.0 * scale - refPath.boundingRect().top();
    const QRectF b = path.boundingRect();
    const double left = std::round((Cell * scale - b.width()) / 2.0 / scale) * scale - b.left();
    path.translate(left, top);
    Fill(big, path, Qt::white);

    QImage img(Cell, Cell, QImage::Format_Indexed8);
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i) ramp << qRgb(i, i, i);
    img.setColorTable(ramp);
    for (int y = 0; y < Cell; ++y) {
        for (int x = 0; x < Cell; ++x) {
            int sum = 0;
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) sum += qGreen(big.pixel(x * scale + sx, y * scale + sy));
            const double v = sum / double(scale * scale) / 255.0;
            // Five steps: black, three greys for the smoothing, white.
            const int step = int(std::lround(std::pow(v, 0.85) * 4.0));
            static constexpr std::array<int, 5> tones = {0, 72, 136, 196, 255};
            img.setPixel(x, y, uint(tones[size_t(step)]));
        }
    }
    return img;
}

QImage BoardPicture() {
    QImage img = StoneGround(QSize(420, 420), 35, 11);

    // The well: black from (8, 8), a light wall along the bottom and right, a dark edge outside it.
    FillRect(img, QRect(QPoint(8, 8), QPoint(269, 409)), qRgb(0, 0, 0));
    FillRect(img, QRect(QPoint(270, 8), QPoint(271, 411)), qRgb(150, 160, 174));
    FillRect(img, QRect(QPoint(8, 410), QPoint(271, 411)), qRgb(150, 160, 174));
    img.setPixel(270, 8, qRgb(96, 104, 116));
    img.setPixel(8, 410, qRgb(96, 104, 116));
    // The stone's edge along the top and left catches the light, like the outer rim of the other boxes.
    FillRect(img, QRect(QPoint(7, 7), QPoint(274, 7)), qRgb(196, 204, 214));
    FillRect(img, QRect(QPoint(7, 7), QPoint(7, 414)), qRgb(196, 204, 214));
    FillRect(img, QRect(QPoint(272, 8), QPoint(274, 414)), qRgb(34, 39, 48));
    FillRect(img, QRect(QPoint(8, 412), QPoint(274, 414)), qRgb(34, 39, 48));

    FramedPanel(img, QRect(QPoint(280, 26), QPoint(409, 54)));
    FramedPanel(img, QRect(QPoint(280, 76), QPoint(409, 104)));
    FramedPanel(img, QRect(QPoint(280, 125), QPoint(409, 154)));
    FramedPanel(img, QRect(QPoint(280, 176), QPoint(409, 304)));

    EngravedLabel(img, QStringLiteral("SCORE"), QRect(QPoint(282, 14), QPoint(346, 23)));
    EngravedLabel(img, QStringLiteral("LINES"), QRect(QPoint(281, 62), QPoint(333, 72)));
    EngravedLabel(img, QStringLiteral("BLOCKS"), QRect(QPoint(281, 110), QPoint(351, 122)));
    EngravedLabel(img, QStringLiteral("PREVIEW"), QRect(QPoint(281, 163), QPoint(380, 174)));

    PaintEmblem(img, QRect(QPoint(289, 318), QPoint(400, 395)));
    return img;
}

QImage RecordsPicture() {
    QImage img = StoneGround(QSize(396, 327), 33, 23);
    FramedPanel(img, QRect(QPoint(147, 4), QPoint(248, 36)));
    FramedPanel(img, QRect(QPoint(9, 40), QPoint(387, 242)));
    // A raised bar parts the headings from the ten rows.
    const int l = 12;
    const int r = 384;
    FillRect(img, QRect(QPoint(l, 60), QPoint(r, 60)), qRgb(184, 192, 204));
    FillRect(img, QRect(QPoint(l, 61), QPoint(r, 64)), qRgb(128, 136, 150));
    FillRect(img, QRect(QPoint(l, 65), QPoint(r, 65)), qRgb(84, 92, 106));
    FillRect(img, QRect(QPoint(l, 66), QPoint(r, 66)), qRgb(44, 50, 60));
    // The level panels sit a little higher than the labels' top so the frame clears the text.
    FramedPanel(img, QRect(QPoint(68, 255), QPoint(147, 282)));
    FramedPanel(img, QRect(QPoint(159, 255), QPoint(237, 282)));
    FramedPanel(img, QRect(QPoint(248, 255), QPoint(327, 282)));
    FramedPanel(img, QRect(QPoint(68, 286), QPoint(327, 310)));
    return img;
}

QImage DialogPicture() {
    QImage img = StoneGround(QSize(180, 100), 30, 37);
    // A sunken slot around the place of the edit box.
    BevelRing(img, QRect(QPoint(10, 13), QPoint(168, 42)), qRgb(56, 62, 74), qRgb(170, 180, 194));
    BevelRing(img, QRect(QPoint(11, 14), QPoint(167, 41)), qRgb(36, 42, 52), qRgb(132, 142, 156));
    FramedPanel(img, QRect(QPoint(31, 60), QPoint(149, 85)));
    return img;
}

QImage AboutPicture(const QString& version) {
    // Tile joints fall between the label column and the values, and between the lines of text.
    QImage img = MarbleGround(QSize(220, 200), QSize(73, 57), 41);

    QPainterPath title = TextPath(Face::SerifBold, QStringLiteral("Morvanta"), 40.0);
    title = FitInto(title, QRectF(16, 10, 188, 34));
    Engrave(img, title, QColor(24, 30, 44), QColor(236, 240, 246), 1.0);

    // A thin rule with a diamond under the title.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 48, 64), 1.0));
    p.drawLine(QPointF(30, 50.5), QPointF(100, 50.5));
    p.drawLine(QPointF(120, 50.5), QPointF(190, 50.5));
    QPainterPath diamond;
    diamond.moveTo(110, 46.5);
    diamond.lineTo(114, 50.5);
    diamond.lineTo(110, 54.5);
    diamond.lineTo(106, 50.5);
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
        const QPainterPath label = TextPath(Face::SansBold, lines[i].first, 11.0).translated(16, baseline);
        Fill(img, label, QColor(24, 30, 44));
        QPainterPath underline;
        underline.addRect(QRectF(16, baseline + 2, label.boundingRect().right() - 16, 1));
        Fill(img, underline, QColor(24, 30, 44));
        const QPainterPath value = TextPath(Face::Sans, lines[i].second, 11.0).translated(84, baseline);
        Fill(img, value.translated(1, 1), QColor(30, 36, 50));
        Fill(img, value, Qt::white);
    }

    FramedPanel(img, QRect(QPoint(71, 156), QPoint(149, 184)));
    return img;
}

QImage IconSixteenColours(int size) {
    // The standard 16-colour table, in its usual order.
    const QVector<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    // Indices into the table.
    constexpr int Black = 0, Maroon = 1, Green = 2, Olive = 3, Navy = 4, Silver = 7, Grey = 8, Red = 9, Lime = 10,
                  Yellow = 11, Blue = 12, White = 15;
    struct Piece {
        int bright;
        int dark;
    };
    const std::array<Piece, 5> pieces = {{{Black, Black}, {Red, Maroon}, {Blue, Navy}, {Lime, Green}, {Yellow, Olive}}};

    QImage img(size, size, QImage::Format_Indexed8);
    img.setColorTable(table);
    img.fill(uint(Black));
    const int cell = size / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = Mark[size_t(row)][size_t(col)];
            if (!piece) continue;
            const MarkCell m = MarkCellAt(row, col, cell, 1);
            const QRect face = m.FaceRect();
            for (int y = m.y0; y < m.y1; ++y)
                for (int x = m.x0; x < m.x1; ++x) {
                    int c = pieces[size_t(piece)].bright;
                    if (!face.contains(x, y))
                        c = RimIsLight(m, x, y) ? Silver : Grey;
                    else if (cell > 4 && (y == face.bottom() || x == face.right()))
                        c = pieces[size_t(piece)].dark;  // the seam between squares, and their shadow
                    else if (cell > 4 && (y == face.top() || x == face.left()) && c != Yellow)
                        c = (y == face.top() && x == face.left()) ? White : c;
                    img.setPixel(x, y, uint(c));
                }
        }
    }
    return img;
}

QImage IconImage(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 255));
    PaintMark(img, 0, 0, size / 4, std::max(1, size / 32));
    return img;
}

QString IconSvg() {
    // The same drawing as IconImage, in vectors on a 256-unit canvas.
    const int cell = 64;
    const int rim = 8;
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Morvanta</title>\n"
        "  <rect width=\"256\" height=\"256\" fill=\"#000000\"/>\n");
    auto hex = [](QRgb c) { return QColor(c).name(); };
    auto poly = [&svg](std::initializer_list<std::pair<int, int>> points, const QString& colour) {
        QStringList s;
        for (const auto& p : points) s << QStringLiteral("%1,%2").arg(p.first).arg(p.second);
        svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(s.join(QLatin1Char(' ')), colour);
    };
    // Four mitred strips around an inner rectangle: light on top and left, dark on bottom and right.
    auto frame = [&](int x0, int y0, int x1, int y1, int t, int l, int b, int r, const QString& top,
                     const QString& left, const QString& bottom, const QString& right) {
        if (t) poly({{x0, y0}, {x1, y0}, {x1 - r, y0 + t}, {x0 + l, y0 + t}}, top);
        if (l) poly({{x0, y0}, {x0 + l, y0 + t}, {x0 + l, y1 - b}, {x0, y1}}, left);
        if (b) poly({{x0, y1}, {x0 + l, y1 - b}, {x1 - r, y1 - b}, {x1, y1}}, bottom);
        if (r) poly({{x1, y0}, {x1, y1}, {x1 - r, y1 - b}, {x1 - r, y0 + t}}, right);
    };
    const QString light = QStringLiteral("#ccced4");
    const QString dark = QStringLiteral("#70727a");
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int piece = Mark[size_t(row)][size_t(col)];
            if (!piece) continue;
            const QRgb face = Faces[size_t(MarkFace[size_t(piece)])];
            const MarkCell m = MarkCellAt(row, col, cell, rim);
            frame(m.x0, m.y0, m.x1, m.y1, m.top, m.left, m.bottom, m.right, light, light, dark, dark);
            const int fx0 = m.x0 + m.left, fy0 = m.y0 + m.top, fx1 = m.x1 - m.right, fy1 = m.y1 - m.bottom;
            const int bevel = std::min(fx1 - fx0, fy1 - fy0) / 5;
            frame(fx0, fy0, fx1, fy1, bevel, bevel, bevel, bevel, hex(Mix(face, qRgb(255, 255, 255), 0.5)),
                  hex(Mix(face, qRgb(255, 255, 255), 0.34)), hex(Mix(face, qRgb(0, 0, 0), 0.45)),
                  hex(Mix(face, qRgb(0, 0, 0), 0.33)));
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                       .arg(fx0 + bevel)
                       .arg(fy0 + bevel)
                       .arg(fx1 - fx0 - 2 * bevel)
                       .arg(fy1 - fy0 - 2 * bevel)
                       .arg(hex(face));
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

}  // namespace assetgen
