// pictures.h: every image of the game, drawn from code.
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

constexpr int BlockCount = 9;

QImage BlockImage(int index);                 // BLOCK0..BLOCK8: 20 x 20, RGB
QImage DigitImage(int digit);                 // NUMBER0..NUMBER9: 20 x 20, Indexed8 with a 256-entry grey ramp
QImage BoardPicture();                        // MAIN: 420 x 420, the main window's background
QImage RecordsPicture();                      // SCORES: 396 x 327
QImage DialogPicture();                       // DIALOG: 180 x 100
QImage AboutPicture(const QString& version);  // ABOUT: 220 x 200

QImage IconSixteenColours(int size);  // Indexed8 with the 16 standard colours, 16 or 32 pixels
QImage IconImage(int size);           // ARGB32 at any multiple of 4
QString IconSvg();

}  // namespace assetgen
