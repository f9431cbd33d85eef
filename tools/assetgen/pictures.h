// pictures.h: every image of the game, drawn from code.
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

constexpr int kBlockCount = 9;

QImage blockImage(int index);  // BLOCK0..BLOCK8: 20 x 20, RGB
QImage digitImage(int digit);  // NUMBER0..NUMBER9: 20 x 20, Indexed8 with a 256-entry grey ramp
QImage boardPicture();         // MAIN: 420 x 420, the main window's background
QImage recordsPicture();       // SCORES: 396 x 327
QImage dialogPicture();        // DIALOG: 180 x 100
QImage aboutPicture(const QString &version); // ABOUT: 220 x 200

QImage iconSixteenColours(int size); // Indexed8 with the 16 standard colours, 16 or 32 pixels
QImage iconImage(int size);          // ARGB32 at any multiple of 4
QString iconSvg();

} // namespace assetgen
