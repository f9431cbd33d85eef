// label.cpp: a click is a left press and release on the label.
#include "platform/label.h"

#include <QMouseEvent>

namespace platform {

// A left press arms the label and a left release inside it emits clicked; the functions below
// build and apply a widget's font and colours.
void Label::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Any button's release disarms: left down, right up, left up gives no click.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so no member is touched after a slot that may delete the label.
    if (click) emit clicked();
}

QFont DesignFont(int pixels, bool bold, bool italic) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QPalette OnBlack(QColor text) {
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Window, Qt::black);
    return palette;
}

void SetLook(QWidget* widget, const QFont& font, const QPalette& palette) {
    widget->setFont(font);
    widget->setPalette(palette);
    // Turns filling off for a widget that is not a QLabel, even if it was on before.
    widget->setAutoFillBackground(qobject_cast<QLabel*>(widget) != nullptr);
}

}  // namespace platform
