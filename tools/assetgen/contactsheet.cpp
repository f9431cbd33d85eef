// contactsheet.cpp: lays the images out in rows, each shown at 1x and at 4x with its name above.
#include "contactsheet.h"

#include "lettering.h"
#include "surfaces.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace assetgen {
namespace {

constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr int kLabel = 22;
constexpr int kSheetWidth = 2200;

struct Placed {
    QPoint at;
    const NamedImage *item;
};

int itemWidth(const QImage &img) { return img.width() * 5 + kGap; }
int itemHeight(const QImage &img) { return kLabel + img.height() * 4; }

} // namespace

QImage contactSheet(const std::vector<NamedImage> &images)
{
    std::vector<Placed> placed;
    int x = kMargin;
    int y = kMargin;
    int rowHeight = 0;
    for (const NamedImage &item : images) {
        const int w = itemWidth(item.second);
        if (x + w > kSheetWidth - kMargin && x > kMargin) {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        placed.push_back({QPoint(x, y), &item});
        x += w + kMargin * 2;
        rowHeight = std::max(rowHeight, itemHeight(item.second));
    }
    QImage sheet(kSheetWidth, y + rowHeight + kMargin, QImage::Format_RGB32);
    sheet.fill(qRgb(58, 60, 64));
    QPainter p(&sheet);
    for (const Placed &pl : placed) {
        const QImage img = pl.item->second.convertToFormat(QImage::Format_ARGB32);
        const QPoint at = pl.at;
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(textPath(Face::Sans, pl.item->first, 15.0).translated(at.x(), at.y() + 15), QColor(230, 232, 236));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(at + QPoint(0, kLabel), img);
        p.drawImage(QRect(at + QPoint(img.width() + kGap, kLabel), img.size() * 4), img);
    }
    return sheet;
}

QImage boardInPlay(const QImage &board, const std::vector<QImage> &blocks, const std::vector<QImage> &digits)
{
    QImage img = board.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // A well with a few settled rows, a piece on its way down and the counters of a game in progress.
    const std::array<const char *, 6> rows = {
        "....1........",
        "...111..7....",
        "2..3..7777.55",
        "22.33.88.4555",
        "2663388994.55",
        "6663.8899444.",
    };
    for (int j = 0; j < int(rows.size()); ++j)
        for (int i = 0; i < 13; ++i) {
            const char c = rows[size_t(j)][size_t(i)];
            if (c != '.')
                p.drawImage(10 + 20 * i, 10 + 20 * (14 + j), blocks[size_t(c - '1')]);
        }
    const std::array<std::pair<int, int>, 5> piece = {{{5, 3}, {6, 3}, {6, 4}, {6, 5}, {7, 5}}};
    for (const auto &[i, j] : piece)
        p.drawImage(10 + 20 * i, 10 + 20 * j, blocks[5]);
    const std::array<std::pair<int, int>, 5> next = {{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {3, 3}}};
    for (const auto &[i, j] : next)
        p.drawImage(285 + 20 * i, 180 + 20 * j, blocks[1]);
    const std::array<std::pair<const char *, int>, 3> counters = {{{"001482", 30}, {"000038", 80}, {"000975", 130}}};
    for (const auto &[text, top] : counters)
        for (int k = 0; k < 6; ++k)
            p.drawImage(285 + 20 * k, top, digits[size_t(text[k] - '0')]);
    return img;
}

} // namespace assetgen
