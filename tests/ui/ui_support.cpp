// ui_support.cpp: answering message boxes and modal windows, and reading board squares.
#include "tests/ui/ui_support.h"

#include <QAbstractButton>
#include <QApplication>

#include "ui/board.h"

namespace ui_testing {

// Timers that keep firing inside a modal event loop let a test act on a window while the call that
// opened it is still blocked. Poll answers boxes from a list, WhenModal hands one window to a
// callback. The readers below compare board squares pixel by pixel with the digit images.
BoxAnswerer::BoxAnswerer(QStringList answers) : answers_(std::move(answers)) {
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::Poll);
    timer_.start(5);
}

void BoxAnswerer::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    // Marked at once, because the click is only queued and a later tick must not answer this box
    // again.
    box->setProperty("answered", true);
    SeenBox view{box->windowTitle(), box->text(), box->icon(), {}, box->parentWidget()};
    QAbstractButton* choice = box->escapeButton();
    // The answer is used up even if no button matches; the escape button then stands.
    const QString wanted = answers_.isEmpty() ? QString() : answers_.takeFirst();
    for (QAbstractButton* button : box->buttons()) {
        view.buttons << button->text();
        if (button->text() == wanted) choice = button;
    }
    seen.push_back(view);
    if (choice) QTimer::singleShot(0, choice, [choice] { choice->click(); });
}

void WhenModal(std::function<void(QWidget*)> check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before check, which may run an event loop where another tick would call it
        // again.
        poll->stop();
        poll->deleteLater();
        check(modal);
        if (QApplication::activeModalWidget() == modal && modal->isVisible()) modal->close();
    });
    poll->start(5);
}

bool IsBlack(const QImage& square) {
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            if ((square.pixel(x, y) & 0xffffff) != 0) return false;
    return true;
}

int DigitAt(const QImage& picture, int px, int py) {
    const QImage square = Square(picture, px, py);
    for (int d = 0; d < 10; ++d)
        if (square == ui::DigitImages[d]->Image()) return d;
    return -1;
}

QString CounterAt(const QImage& picture, int top) {
    QString text;
    for (int k = 0; k < 6; ++k) {
        const int d = DigitAt(picture, ui::SideLeft + 20 * k, top);
        // An unreadable square becomes '?', keeping six characters, as in "0000?2".
        text += d < 0 ? QChar('?') : QChar('0' + d);
    }
    return text;
}

}  // namespace ui_testing
