// missing_image_test.cpp: start-up with a digit image missing from the program's resources.
#include <QApplication>

#include "app/about.h"
#include "app/startup.h"
#include "tests/ui/ui_support.h"
#include "ui/board.h"
#include "ui/main.h"

using namespace ui_testing;

class MissingImageTest : public QObject {
    Q_OBJECT

private slots:
    void oneErrorBoxThenTheProgramEndsWithOne() {
        BoxAnswerer answerer;
        const int code = app::RunMorvanta(*platform::App());
        QCOMPARE(code, 1);
        QCOMPARE(answerer.seen.size(), size_t(1));
        const SeenBox& box = answerer.seen[0];
        QCOMPARE(box.title, QString("Morvanta"));
        QCOMPARE(box.text, QString("Ресурс number7 не найден."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList({"OK"}));
        // No window was made after the failing one, and none stays.
        QVERIFY(!MainForm && !AboutForm);
        for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
        // What was loaded before the failure is freed.
        QVERIFY(!ui::DigitImages[0]);
    }
};

MORVANTA_UI_TEST_MAIN(MissingImageTest)
#include "missing_image_test.moc"
