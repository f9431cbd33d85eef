// ui_support.h: helpers for the window tests: a main under our application object, answering
// modal boxes, reading 20 x 20 squares of the board picture.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/application.h"

// Qt Test's own main would make a plain QApplication; the windows need ours, with its error guard.
#define MORVANTA_UI_TEST_MAIN(TestClass)        \
    int main(int argc, char** argv) {           \
        platform::Application app(argc, argv);  \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }

namespace ui_testing {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;  // captions, in the box's order
    QWidget* owner;       // the window the box belongs to
};

// While alive, answers every message box that opens by clicking the button with the next caption
// of answers (the escape button once they run out), and records what each box showed.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QStringList answers = {});
    std::vector<SeenBox> seen;

private:
    void Poll();
    QStringList answers_;
    QTimer timer_;
};

// Runs check on the next modal window once it is open, then closes that window if check left it
// open, so a failed check cannot leave the test stuck in a modal loop.
void WhenModal(std::function<void(QWidget* modal)> check);

inline QImage Square(const QImage& picture, int px, int py) { return picture.copy(px, py, 20, 20); }
bool IsBlack(const QImage& square);
// The digit whose image the square shows, or -1.
int DigitAt(const QImage& picture, int px, int py);
// The six digits of a counter row as text.
QString CounterAt(const QImage& picture, int top);

}  // namespace ui_testing
