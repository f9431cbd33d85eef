// contactsheet.h: one picture showing every generated image at its own size and four times larger.
#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace assetgen {

using NamedImage = std::pair<QString, QImage>;

QImage ContactSheet(const std::vector<NamedImage>& images);

// The board background with a game in progress drawn on it, as the player sees it.
QImage BoardInPlay(const QImage& board, const std::vector<QImage>& blocks, const std::vector<QImage>& digits);

// The records window, the name dialog and the About window with their labels laid on, roughly as the
// windows draw them, to see that the panels hold the texts.
QImage RecordsInUse(const QImage& picture);
QImage DialogInUse(const QImage& picture);
QImage AboutInUse(const QImage& picture);

}  // namespace assetgen
