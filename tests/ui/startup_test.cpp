// startup_test.cpp: the whole program run, start-up to shutdown, on the real resources.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>

#include "app/about.h"
#include "app/startup.h"
#include "game/rules.h"
#include "records/dialog.h"
#include "records/scores.h"
#include "records/store.h"
#include "tests/ui/ui_support.h"
#include "ui/board.h"
#include "ui/main.h"
#include "ui/shell.h"

using namespace ui_testing;

namespace {

QStringList VisibleWindows() {
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) names << window->objectName();
    return names;
}

// Runs the program; once its loop runs, inLoop gets to look around and end it. The loop is ended
// anyway afterwards, so a failed check inside cannot leave it running.
int RunProgram(const std::function<void()>& inLoop) {
    // A fresh process has no game yet; an earlier run in this one left its game running.
    game::GameState = {};
    QTimer::singleShot(0, [&] {
        // The three hidden windows come right after the main window's first frame.
        if (QTest::qWaitFor([] { return AboutForm != nullptr; }))
            inLoop();
        else
            QTest::qFail("the hidden windows were never built", __FILE__, __LINE__);
        if (platform::App()->MainForm()) platform::App()->Terminate();
    });
    return app::RunMorvanta(*platform::App());
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(folder.path())); }

    // First, while nothing else in this process has read an image: every picture of the start is
    // read without Qt's image plugins, the menu bar's chevron included, which is made only when shown.
    void startsWithoutImagePlugins() {
        QFile maps("/proc/self/maps");
        if (!maps.open(QIODevice::ReadOnly)) QSKIP("no /proc/self/maps to read the loaded libraries from");
        maps.close();
        QStringList plugins;
        RunProgram([&] {
            QVERIFY(maps.open(QIODevice::ReadOnly));
            for (const QByteArray& line : maps.readAll().split('\n'))
                if (line.contains("/imageformats/")) plugins << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            maps.close();
            MainForm->ExitGame->trigger();
        });
        plugins.removeDuplicates();
        QVERIFY2(plugins.isEmpty(), qPrintable(plugins.join(", ")));
    }

    void startsWithOnlyTheMainWindowAndARunningGame() {
        bool looked = false;
        BoxAnswerer answerer;
        const int code = RunProgram([&] {
            looked = true;
            // No question: there was no game to abandon.
            QVERIFY(answerer.seen.empty());
            QCOMPARE(VisibleWindows(), QStringList({"TMainForm"}));
            QVERIFY(ScoresForm && !ScoresForm->isVisible());
            // The name dialog waits for the first record.
            QVERIFY(!DialogForm);
            QVERIFY(AboutForm && !AboutForm->isVisible());
            QCOMPARE(records::TableLevel, 1);
            QCOMPARE(ScoresForm->Level->text(), QString("Средне"));
            // No table is read before one is wanted.
            QVERIFY(QDir().entryList(QDir::Files).isEmpty());
            QCOMPARE(platform::App()->MainForm(), static_cast<QWidget*>(MainForm));
            QCOMPARE(platform::App()->Title, QString("Morvanta"));
            QCOMPARE(platform::App()->HelpFile, QString("D:\\Morvanta\\MORVANTA.HLP"));
            QVERIFY(!QApplication::windowIcon().isNull());
            QVERIFY(game::GameState.Running);
            QCOMPARE(game::GameState.PieceSize, 5);
            QVERIFY(MainForm->Normal->isChecked());
            // Centred by its size before the frame is known, so off by at most the frame's width.
            const QPoint off = MainForm->frameGeometry().center() - MainForm->screen()->availableGeometry().center();
            QVERIFY2(off.manhattanLength() <= 8, qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
            MainForm->ExitGame->trigger();
        });
        QVERIFY(looked);
        QCOMPARE(code, 0);
    }

    void theFirstFrameIsPaintedBeforeTheHiddenWindowsAreBuilt() {
        // What existed when the board was first painted on the screen.
        struct FirstPaint : QObject {
            bool seen = false, scores = true, commands = true;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (!seen && event->type() == QEvent::Paint && MainForm && watched == MainForm->Image) {
                    seen = true;
                    scores = ScoresForm != nullptr;
                    commands = ui::Shell().ShowAbout || ui::Shell().ShowRecordsTable || ui::Shell().EnterRecord;
                }
                return false;
            }
        } firstPaint;
        qApp->installEventFilter(&firstPaint);
        bool looked = false;
        RunProgram([&] {
            looked = true;
            QVERIFY(firstPaint.seen);
            QVERIFY(!firstPaint.scores);
            // Nothing could open a window that did not exist yet.
            QVERIFY(!firstPaint.commands);
            QVERIFY(ui::Shell().ShowAbout && ui::Shell().ShowRecordsTable && ui::Shell().EnterRecord);
            MainForm->ExitGame->trigger();
        });
        qApp->removeEventFilter(&firstPaint);
        QVERIFY(looked);
    }

    void exitDuringAGameAsksNothingAndDestroysTheWindowsInReverse() {
        QStringList destroyed;
        std::vector<SeenBox> boxes;
        const int code = RunProgram([&] {
            auto* answerer = new BoxAnswerer;
            QObject::connect(AboutForm, &QObject::destroyed, [&] { destroyed << "AboutForm"; });
            QObject::connect(ScoresForm, &QObject::destroyed, [&] { destroyed << "ScoresForm"; });
            QObject::connect(MainForm, &QObject::destroyed, [&, answerer] {
                destroyed << "MainForm";
                boxes = answerer->seen;
                delete answerer;
            });
            QTest::keyClick(MainForm, Qt::Key_Down);
            QVERIFY(game::GameState.Running);
            MainForm->ExitGame->trigger();
        });
        QCOMPARE(code, 0);
        QVERIFY(boxes.empty());
        // Reverse order of creation: MainForm, ScoresForm, AboutForm were made in turn; no record
        // asked for the name dialog.
        QCOMPARE(destroyed, QStringList({"AboutForm", "ScoresForm", "MainForm"}));
        QVERIFY(!MainForm && !ScoresForm && !DialogForm && !AboutForm);
        QVERIFY(!ui::DigitImages[0] && !ui::BlockImages[8]);
        QVERIFY(VisibleWindows().isEmpty());
    }

    // Built by the first record that asks for a name, at its designed place, and kept with its
    // text for every later record until it goes first at shutdown, as the last window made.
    void theFirstRecordBuildsTheNameDialogWhichLivesUntilShutdown() {
        QStringList destroyed, offered;
        QList<QPoint> places;
        const int code = RunProgram([&] {
            QVERIFY(!DialogForm);
            const TDialogForm* first = nullptr;
            for (const char* typed : {"Alyosha", ""}) {
                WhenModal([&](QWidget* modal) {
                    QCOMPARE(modal, static_cast<QWidget*>(DialogForm));
                    places << DialogForm->pos();
                    offered << DialogForm->Edit->text();
                    if (*typed) DialogForm->Edit->setText(typed);
                    QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton);
                });
                QVERIFY(ui::Shell().EnterRecord({game::Difficulty::Normal, 1000, 1, 5}));
                if (!first) first = DialogForm;
                QCOMPARE(DialogForm, first);
                ScoresForm->close();
            }
            QObject::connect(DialogForm, &QObject::destroyed, [&] { destroyed << "DialogForm"; });
            QObject::connect(AboutForm, &QObject::destroyed, [&] { destroyed << "AboutForm"; });
            QObject::connect(ScoresForm, &QObject::destroyed, [&] { destroyed << "ScoresForm"; });
            MainForm->ExitGame->trigger();
        });
        QCOMPARE(code, 0);
        QCOMPARE(places, QList<QPoint>({QPoint(200, 108), QPoint(200, 108)}));
        QCOMPARE(offered, QStringList({"", "Alyosha"}));
        QCOMPARE(destroyed, QStringList({"DialogForm", "AboutForm", "ScoresForm"}));
        QVERIFY(!DialogForm);
    }

    void closingTheMainWindowEndsTheProgramLikeExit() {
        bool looked = false;
        const int code = RunProgram([&] {
            looked = true;
            MainForm->close();
            // The loop ends of itself; the helper would end it afterwards anyway.
            QVERIFY(platform::App()->Terminated());
        });
        QVERIFY(looked);
        QCOMPARE(code, 0);
        QVERIFY(!MainForm);
        QVERIFY(VisibleWindows().isEmpty());
    }
};

MORVANTA_UI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
