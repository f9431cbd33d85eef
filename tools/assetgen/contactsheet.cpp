// contactsheet.cpp: lays the images out in rows, each shown at 1x and at 4x with its name above.
#include "contactsheet.h"

#include "lettering.h"
#include "surfaces.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace assetgen {
namespace {

// Paints preview pictures so that generated images can be judged side by side and in use.
// ContactSheet works in two passes: placing the items settles the height of the sheet, and then
// they are painted. The other functions draw sample contents at fixed pixel positions on a
// converted copy of a background, so the picture passed in stays unchanged. The window previews
// share Label, which opens its own painter on the image, so no other painter may be active on it
// then.
constexpr int Margin = 16;
constexpr int Gap = 12;
constexpr int LabelHeight = 22;
constexpr int SheetWidth = 2200;

// The pointer refers into the caller's vector, which avoids a copy and holds because that vector
// does not change during the call.
struct Placed {
    QPoint at;
    const NamedImage* item;
};

// A cell holds the image, the gap and the enlarged image: 20 by 20 pixels take 20 + 12 + 80 = 112
// across and 22 + 80 = 102 down.
int ItemWidth(const QImage& img) { return img.width() * 5 + Gap; }
int ItemHeight(const QImage& img) { return LabelHeight + img.height() * 4; }

}  // namespace

QImage ContactSheet(const std::vector<NamedImage>& images) {
    std::vector<Placed> placed;
    int x = Margin;
    int y = Margin;
    int rowHeight = 0;
    for (const NamedImage& item : images) {
        const int w = ItemWidth(item.second);
        // The second condition stops an item wider than the sheet from leaving an empty row
        // behind; it is cut off at the right edge instead. Cells 112 wide advance by 144, so
        // fifteen fit: the last ends at 2144, while a sixteenth would end at 2288, past the limit
        // of 2184.
        if (x + w > SheetWidth - Margin && x > Margin) {
            x = Margin;
            y += rowHeight + Margin;
            rowHeight = 0;
        }
        placed.push_back({QPoint(x, y), &item});
        x += w + Margin * 2;
        rowHeight = std::max(rowHeight, ItemHeight(item.second));
    }
    // The height is known only after the layout; an empty list gives a blank strip 32 pixels high.
    QImage sheet(SheetWidth, y + rowHeight + Margin, QImage::Format_RGB32);
    sheet.fill(qRgb(58, 60, 64));
    QPainter p(&sheet);
    for (const Placed& pl : placed) {
        const QImage img = pl.item->second.convertToFormat(QImage::Format_ARGB32);
        const QPoint at = pl.at;
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(TextPath(Face::Sans, pl.item->first, 15.0).translated(at.x(), at.y() + 15), QColor(230, 232, 236));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(at + QPoint(0, LabelHeight), img);
        p.drawImage(QRect(at + QPoint(img.width() + Gap, LabelHeight), img.size() * 4), img);
    }
    return sheet;
}

QImage BoardInPlay(const QImage& board, const std::vector<QImage>& blocks, const std::vector<QImage>& digits) {
    QImage img = board.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // A well with a few settled rows, a piece on its way down and the counters of a game in progress.
    const std::array<const char*, 6> rows = {
        "....1........", "...111..7....", "2..3..7777.55", "22.33.88.4555", "2663388994.55", "6663.8899444.",
    };
    for (int j = 0; j < int(rows.size()); ++j)
        for (int i = 0; i < 13; ++i) {
            // Characters '1' to '9' pick blocks[0] to blocks[8], so at least nine blocks are
            // needed. The first string is row 14 of the well, which puts the last one, row 19, at
            // y = 390.
            const char c = rows[size_t(j)][size_t(i)];
            if (c != '.') p.drawImage(10 + 20 * i, 10 + 20 * (14 + j), blocks[size_t(c - '1')]);
        }
    const std::array<std::pair<int, int>, 5> piece = {{{5, 3}, {6, 3}, {6, 4}, {6, 5}, {7, 5}}};
    for (const auto& [i, j] : piece) p.drawImage(10 + 20 * i, 10 + 20 * j, blocks[5]);
    const std::array<std::pair<int, int>, 5> next = {{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {3, 3}}};
    for (const auto& [i, j] : next) p.drawImage(285 + 20 * i, 180 + 20 * j, blocks[1]);
    const std::array<std::pair<const char*, int>, 3> counters = {{{"001482", 30}, {"000038", 80}, {"000975", 130}}};
    for (const auto& [text, top] : counters)
        for (int k = 0; k < 6; ++k) p.drawImage(285 + 20 * k, top, digits[size_t(text[k] - '0')]);
    return img;
}

namespace {

// An opaque label: black box behind the text, as the windows' labels are.
void Label(QImage& img, int left, int top, const QString& text, Face face, double size, QColor colour,
           int boxWidth = 0) {
    QPainterPath path = TextPath(face, text, size);
    const double ascent = size * 0.93;
    const double width = boxWidth ? boxWidth : path.boundingRect().right() + 1;
    const double height = size * 1.17;
    QPainter p(&img);
    p.fillRect(QRectF(left, top, width, height), Qt::black);
    // Subtracting the path's own left edge centres the visible glyphs: in a box 80 wide, a path 50
    // wide that begins at 1 is shifted to left + 15 - 1.
    const double x = boxWidth ? left + (boxWidth - path.boundingRect().width()) / 2 - path.boundingRect().left() : left;
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path.translated(x, top + ascent), colour);
}

}  // namespace

QImage RecordsInUse(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    Label(img, 158, 8, QStringLiteral("Средне"), Face::SansBold, 16, Qt::white, 80);
    const std::array<std::pair<int, const char*>, 4> heads = {
        {{16, "Имя:"}, {200, "Очков:"}, {264, "Линий:"}, {328, "Блоков:"}}};
    for (const auto& [x, text] : heads) Label(img, x, 45, QString::fromUtf8(text), Face::SansBold, 11, Qt::white);
    const std::array<QColor, 3> top = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 255, 255)};
    for (int r = 0; r < 10; ++r) {
        const QColor c = r < 3 ? top[size_t(r)] : QColor(Qt::white);
        const int y = 72 + 16 * r;
        Label(img, 16, y, r == 0 ? QStringLiteral("Абвгдеёжзийклмноп") : QStringLiteral("Пусто"), Face::Sans, 11, c);
        Label(img, 200, y, QString::number(120 - 10 * r), Face::Sans, 11, c);
        Label(img, 264, y, QString::number(12 - r), Face::Sans, 11, c);
        Label(img, 328, y, QString::number(60 - 5 * r), Face::Sans, 11, c);
    }
    Label(img, 88, 259, QStringLiteral("Легко"), Face::SansBold, 13, Qt::white);
    Label(img, 172, 259, QStringLiteral("Средне"), Face::SansBold, 13, Qt::white);
    Label(img, 262, 259, QStringLiteral("Сложно"), Face::SansBold, 13, Qt::white);
    Label(img, 92, 290, QStringLiteral("Очистить таблицу рекордов"), Face::SansBold, 13, Qt::white);
    return img;
}

QImage DialogInUse(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32).copy(0, 0, 180, 95);
    QPainter p(&img);
    p.fillRect(QRect(13, 16, 153, 24), Qt::white);
    p.setPen(QColor(120, 120, 120));
    // A one-pixel outline covers one pixel more than the rectangle's size, so 152 by 23 exactly
    // frames the filled 153 by 24.
    p.drawRect(QRect(13, 16, 152, 23));
    // The painter has to be closed here because Label opens another on the same image.
    p.end();
    QPainterPath name = TextPath(Face::Sans, QStringLiteral("Игрок"), 13).translated(17, 33);
    Fill(img, name, Qt::black);
    Label(img, 79, 64, QStringLiteral("OK"), Face::SansBold, 13, Qt::white);
    return img;
}

QImage AboutInUse(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    Label(img, 99, 162, QStringLiteral("OK"), Face::SansBold, 13, Qt::white, 21);
    return img;
}

}  // namespace assetgen
