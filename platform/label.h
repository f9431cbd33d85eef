// label.h: a text label with a click event.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace platform {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The face the windows were designed with, at a height in pixels. Qt falls back to a face close to
// it where it is missing.
QFont DesignFont(int pixels, bool bold = false, bool italic = false);
// Text of one colour on an opaque black ground, as every label of the secondary windows shows.
QPalette OnBlack(QColor text);
// Gives widget its font and colours. A widget with a black ground fills it itself: given as a
// palette rather than a style sheet, nothing is polished for it at start or at its first showing.
void SetLook(QWidget* widget, const QFont& font, const QPalette& palette);

}  // namespace platform
