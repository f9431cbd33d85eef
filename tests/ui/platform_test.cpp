// platform_test.cpp: the window layer: the error guard, the order of windows, message boxes,
// bitmaps by name and the key table.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWindow>
#include <memory>
#include <random>

#include "platform/bitmap.h"
#include "platform/desktop.h"
#include "platform/device_copy.h"
#include "platform/error.h"
#include "platform/keys.h"
#include "platform/menubar.h"
#include "tests/ui/ui_support.h"

using namespace ui_testing;

namespace {

QStringList events;  // what the test windows did, in order

// A window whose handlers fail as told.
class Fragile : public QWidget, public platform::FormEvents {
public:
    inline static QString failIn;  // "key", "show", "create", "destroy" or "constructor"

    Fragile() {
        setObjectName(QString("window%1").arg(++made));
        if (failIn == "constructor") throw platform::Error("Окно не построено");
        OnCreate = [this] {
            events << objectName() + " create";
            if (failIn == "create") throw platform::Error("Сбой при создании");
        };
        OnDestroy = [this] {
            events << objectName() + " destroy";
            if (failIn == "destroy" && objectName() == "window2") throw platform::Error("Сбой при закрытии");
        };
    }
    ~Fragile() override { events << objectName() + " deleted"; }

    inline static int made = 0;

protected:
    void keyPressEvent(QKeyEvent*) override {
        if (failIn == "key") throw platform::Error("Сломалось");
        events << "key";
    }
    void showEvent(QShowEvent*) override {
        if (failIn == "show") throw platform::Error("Сломалось");
    }
};

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::App()->Title = "Morvanta"; }

    void init() {
        events.clear();
        Fragile::made = 0;
        Fragile::failIn.clear();
    }

    void cleanup() { platform::App()->DestroyForms(); }

    void errorInAHandlerIsShownAndTheLoopGoesOn_data() {
        QTest::addColumn<QString>("failIn");
        QTest::newRow("key handler") << "key";
        QTest::newRow("show event") << "show";
    }
    void errorInAHandlerIsShownAndTheLoopGoesOn() {
        QFETCH(QString, failIn);
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        Fragile::failIn = failIn;
        BoxAnswerer answerer;
        QEventLoop loop;
        // Both arrive through the loop, as the player's events do.
        QTimer::singleShot(0, window, [window] {
            if (Fragile::failIn == "show") window->show();
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        });
        // Once the box has been answered and closed, the loop must still hand out events.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (answerer.seen.empty() || QApplication::activeModalWidget()) return;
            poll.stop();
            QTimer::singleShot(0, &loop, [&] {
                events << "loop still running";
                loop.quit();
            });
        });
        poll.start(5);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a ceiling, should the box never come
        loop.exec();
        QCOMPARE(answerer.seen.size(), size_t(1));
        const SeenBox& box = answerer.seen[0];
        QCOMPARE(box.title, QString("Morvanta"));
        QCOMPARE(box.text, QString("Сломалось."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList({"OK"}));
        QVERIFY(events.contains("loop still running"));
    }

    void errorInACreateEventIsShownAndTheWindowStays() {
        Fragile::failIn = "create";
        BoxAnswerer answerer;
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        QVERIFY(window);
        QCOMPARE(platform::App()->MainForm(), static_cast<QWidget*>(window));
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].text, QString("Сбой при создании."));
    }

    void errorInAConstructorLeavesTheReferenceEmptyAndPropagates() {
        Fragile* first = nullptr;
        platform::App()->CreateForm(first);
        Fragile::failIn = "constructor";
        Fragile* second = first;
        QVERIFY_THROWS_EXCEPTION(platform::Error, platform::App()->CreateForm(second));
        QVERIFY(!second);
        QCOMPARE(events, QStringList({"window1 create"}));
    }

    void windowsGoInReverseOrderEachAfterItsDestroyEvent() {
        Fragile *a = nullptr, *b = nullptr, *c = nullptr;
        platform::App()->CreateForm(a);
        platform::App()->CreateForm(b);
        platform::App()->CreateForm(c);
        Fragile::failIn = "destroy";
        events.clear();
        BoxAnswerer answerer;
        platform::App()->DestroyForms();
        QCOMPARE(events, QStringList({"window3 destroy", "window3 deleted", "window2 destroy", "window2 deleted",
                                      "window1 destroy", "window1 deleted"}));
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].text, QString("Сбой при закрытии."));
    }

    void closingTheFirstWindowEndsTheLoopOthersDoNot() {
        Fragile *main = nullptr, *other = nullptr;
        platform::App()->CreateForm(main);
        platform::App()->CreateForm(other);
        bool otherClosedLoopRunning = false;
        QTimer::singleShot(0, [&] {
            other->show();
            other->close();
            otherClosedLoopRunning = !platform::App()->Terminated();
            main->close();
        });
        // Single-shot, so that a watchdog that ended the loop itself no longer counts as active.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.callOnTimeout(platform::App(), &platform::Application::Terminate);
        watchdog.start(5000);
        platform::App()->Run();
        QVERIFY(otherClosedLoopRunning);
        QVERIFY(platform::App()->Terminated());
        QVERIFY(watchdog.isActive());
    }

    void aTerminateBeforeTheLoopStillEndsIt() {
        Fragile* main = nullptr;
        platform::App()->CreateForm(main);
        platform::App()->Terminate();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.callOnTimeout(platform::App(), &platform::Application::Terminate);
        watchdog.start(5000);
        platform::App()->Run();
        QVERIFY2(watchdog.isActive(), "the loop ran until the watchdog ended it");
        // The next program run in this process starts with a loop that runs.
        platform::App()->DestroyForms();
        QVERIFY(!platform::App()->Terminated());
    }

    void messageBoxesAnswerWithTheirRussianButtons_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("click");  // empty: Escape
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("captions");
        const QStringList yesNo{"Да", "Нет"};
        const int ask = int(platform::MessageButtons::YesNo);
        QTest::newRow("yes") << ask << "Да" << int(platform::MessageAnswer::Yes) << yesNo;
        QTest::newRow("no") << ask << "Нет" << int(platform::MessageAnswer::No) << yesNo;
        QTest::newRow("escape is no") << ask << "" << int(platform::MessageAnswer::No) << yesNo;
        QTest::newRow("notice") << int(platform::MessageButtons::Ok) << "OK" << int(platform::MessageAnswer::Ok)
                                << QStringList{"OK"};
    }
    void messageBoxesAnswerWithTheirRussianButtons() {
        QFETCH(int, buttons);
        QFETCH(QString, click);
        QFETCH(int, answer);
        QFETCH(QStringList, captions);
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        BoxAnswerer answerer(click.isEmpty() ? QStringList() : QStringList{click});
        const auto got = platform::App()->MessageBox("Текст", platform::MessageButtons(buttons));
        QCOMPARE(int(got), answer);
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answerer.seen[0].title, QString("Morvanta"));
        QCOMPARE(QSet<QString>(answerer.seen[0].buttons.begin(), answerer.seen[0].buttons.end()),
                 QSet<QString>(captions.begin(), captions.end()));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    }

    // GNOME comes up through XWayland unless the player chose, or there is no X display to use.
    void gnomeComesUpThroughXWayland_data() {
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platforms");
        QTest::newRow("GNOME") << QByteArray() << QByteArray("GNOME") << QByteArray(":0") << QByteArray("xcb;wayland");
        QTest::newRow("Ubuntu's GNOME") << QByteArray() << QByteArray("ubuntu:GNOME") << QByteArray(":1")
                                        << QByteArray("xcb;wayland");
        QTest::newRow("GNOME Classic") << QByteArray() << QByteArray("GNOME-Classic:GNOME") << QByteArray(":0")
                                       << QByteArray("xcb;wayland");
        QTest::newRow("lower case") << QByteArray() << QByteArray("gnome") << QByteArray(":0")
                                    << QByteArray("xcb;wayland");
        QTest::newRow("Wayland chosen") << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0")
                                        << QByteArray();
        QTest::newRow("no X display") << QByteArray() << QByteArray("GNOME") << QByteArray() << QByteArray();
        QTest::newRow("KDE") << QByteArray() << QByteArray("KDE") << QByteArray(":0") << QByteArray();
        QTest::newRow("sway") << QByteArray() << QByteArray("sway") << QByteArray(":0") << QByteArray();
        QTest::newRow("a name that only contains it")
            << QByteArray() << QByteArray("GNOME-Flashback") << QByteArray(":0") << QByteArray();
        QTest::newRow("no desktop") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
    }
    void gnomeComesUpThroughXWayland() {
        QFETCH(QByteArray, asked);
        QFETCH(QByteArray, desktop);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platforms);
        QCOMPARE(platform::WindowPlatformsFor(asked, desktop, display), platforms);
    }

    // A click on the close box of the main window while a question or the name dialog is open:
    // KDE Plasma on Wayland passes it on as a close of that window (QWindow::close, which Qt's
    // block of the window lets through), GNOME on Wayland gives the blocked window the keyboard.
    // The open window is answered first, the game goes on, and the keys come back to that window.
    void theMainWindowWaitsForTheOpenModalWindow_data() {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("closeBox");  // else only a click that activates the main window
        QTest::newRow("question, close box") << true << true;
        QTest::newRow("dialog, close box") << false << true;
        QTest::newRow("question, click") << true << false;
        QTest::newRow("dialog, click") << false << false;
    }
    void theMainWindowWaitsForTheOpenModalWindow() {
        QFETCH(bool, question);
        QFETCH(bool, closeBox);
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        bool stayed = false, keysBack = false;
        WhenModal([&](QWidget* modal) {
            QVERIFY(QTest::qWaitForWindowActive(modal));
            bool mainTookKeys = false;
            const auto watch = connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* focused) {
                mainTookKeys = mainTookKeys || focused == window->windowHandle();
            });
            if (closeBox) window->windowHandle()->close();
            window->activateWindow();
            stayed = modal->isVisible() && window->isVisible() && !platform::App()->Terminated();
            // Once the main window has had the keyboard, the open window must get it back.
            keysBack = QTest::qWaitFor([&] { return mainTookKeys; }) &&
                       QTest::qWaitFor([&] { return QApplication::activeWindow() == modal; });
            disconnect(watch);
        });
        if (question) {
            platform::App()->MessageBox("Вопрос", platform::MessageButtons::YesNo);
        } else {
            QDialog dialog;
            platform::App()->ExecModal(dialog);
        }
        QVERIFY2(stayed, "the close box closed something while the window was open");
        QVERIFY2(keysBack, "the open window did not get the keyboard back");
        QVERIFY(!platform::App()->Terminated());
        // Once it is answered, the close box ends the program as before.
        window->windowHandle()->close();
        QVERIFY(platform::App()->Terminated());
    }

    // A key held down when a box opens repeats into it; only a fresh press may answer it.
    void heldKeysDoNotAnswerABox_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("marked");  // the repeats carry Qt's auto-repeat mark
        const int ask = int(platform::MessageButtons::YesNo);
        const int notice = int(platform::MessageButtons::Ok);
        QTest::newRow("notice, Enter") << notice << int(Qt::Key_Return) << int(platform::MessageAnswer::Ok) << true;
        // A fresh press on a question takes its default, Нет: a stray key throws nothing away.
        QTest::newRow("question, Enter") << ask << int(Qt::Key_Return) << int(platform::MessageAnswer::No) << true;
        QTest::newRow("question, Space") << ask << int(Qt::Key_Space) << int(platform::MessageAnswer::No) << true;
        // A busy program reads the release and the press of a repeat apart, and Qt leaves them unmarked.
        QTest::newRow("notice, Enter, unmarked")
            << notice << int(Qt::Key_Return) << int(platform::MessageAnswer::Ok) << false;
        QTest::newRow("question, Space, unmarked")
            << ask << int(Qt::Key_Space) << int(platform::MessageAnswer::No) << false;
    }
    void heldKeysDoNotAnswerABox() {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(bool, marked);
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        window->show();
        bool stillOpen = false;
        WhenModal([&](QWidget* box) {
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            // Repeats 30 ms apart, each a release and a press at the same moment, as X sends them.
            for (quint64 at = 1000; at < 1150; at += 30) {
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), marked);
                release.setTimestamp(at);
                QApplication::sendEvent(focus, &release);
                QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), marked);
                repeat.setTimestamp(at);
                QApplication::sendEvent(focus, &repeat);
            }
            stillOpen = box->isVisible();
            // The player lets go and presses again, later.
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            release.setTimestamp(1200);
            QApplication::sendEvent(focus, &release);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            press.setTimestamp(1300);
            QApplication::sendEvent(focus, &press);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            up.setTimestamp(1380);
            QApplication::sendEvent(focus, &up);
        });
        const auto got = platform::App()->MessageBox("Текст", platform::MessageButtons(buttons));
        QVERIFY(stillOpen);
        QCOMPARE(int(got), answer);
    }

    // The arrows, Space and Return are the game's own keys: a player who plays on into a question
    // opened by accident must keep the game. Only Tab and Shift+Tab move between Да and Нет, and
    // Return or Space answers the button that has the focus.
    void onlyTabMovesBetweenTheAnswers_data() {
        QTest::addColumn<QString>("keys");  // pressed in order; the last one answers
        QTest::addColumn<int>("answer");
        const int yes = int(platform::MessageAnswer::Yes), no = int(platform::MessageAnswer::No);
        QTest::newRow("Left, Return") << "Left Return" << no;
        QTest::newRow("Right, Return") << "Right Return" << no;
        QTest::newRow("Up, Space") << "Up Space" << no;
        QTest::newRow("Down, Space") << "Down Space" << no;
        QTest::newRow("keypad Left, keypad Enter") << "KeypadLeft Enter" << no;
        QTest::newRow("Shift+Left, Return") << "Shift+Left Return" << no;
        QTest::newRow("Left, Right, Left, Return") << "Left Right Left Return" << no;
        QTest::newRow("Tab, Return") << "Tab Return" << yes;
        QTest::newRow("Shift+Tab, Space") << "Backtab Space" << yes;
        QTest::newRow("Tab, Tab, Return") << "Tab Tab Return" << no;
        // Nor do the arrows move away from Да once Tab has chosen it.
        QTest::newRow("Tab, Right, Return") << "Tab Right Return" << yes;
    }
    void onlyTabMovesBetweenTheAnswers() {
        QFETCH(QString, keys);
        QFETCH(int, answer);
        const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named{
            {"Left", {Qt::Key_Left, Qt::NoModifier}},
            {"Right", {Qt::Key_Right, Qt::NoModifier}},
            {"Up", {Qt::Key_Up, Qt::NoModifier}},
            {"Down", {Qt::Key_Down, Qt::NoModifier}},
            {"KeypadLeft", {Qt::Key_Left, Qt::KeypadModifier}},
            {"Shift+Left", {Qt::Key_Left, Qt::ShiftModifier}},
            {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
            {"Backtab", {Qt::Key_Backtab, Qt::ShiftModifier}},
            {"Return", {Qt::Key_Return, Qt::NoModifier}},
            {"Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
            {"Space", {Qt::Key_Space, Qt::NoModifier}},
        };
        Fragile* window = nullptr;
        platform::App()->CreateForm(window);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QStringList focusBeforeAnswer;
        WhenModal([&](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (const QString& name : keys.split(' ')) {
                QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
                if (name == keys.section(' ', -1)) focusBeforeAnswer << focus->property("text").toString();
                // Fresh presses, as the player's fingers make them.
                QTest::keyClick(focus, named[name].first, named[name].second);
                if (!box->isVisible()) return;
            }
        });
        const auto got = platform::App()->MessageBox("Текст", platform::MessageButtons::YesNo);
        QCOMPARE(int(got), answer);
        // The answer came from the button that had the focus, not from a default elsewhere.
        QCOMPARE(focusBeforeAnswer, QStringList{answer == int(platform::MessageAnswer::Yes) ? "Да" : "Нет"});
    }

    void bitmapsAreFoundByNameWhateverTheCase() {
        for (const char* name : {"number0", "NUMBER9", "Block8", "block0", "main"}) {
            platform::Bitmap bitmap;
            bitmap.LoadFromResourceName(name);
            QVERIFY2(!bitmap.Image().isNull(), name);
            QCOMPARE(bitmap.Image().format(), QImage::Format_RGB32);
        }
        platform::Bitmap missing;
        try {
            missing.LoadFromResourceName("block9");
            QFAIL("block9 was found");
        } catch (const platform::Error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString("Ресурс block9 не найден"));
        }
    }

    // Guards the reader that replaced Qt's at start: every bitmap of the program reads pixel for
    // pixel as Qt's own reader has it, and a cut or odd file reads as nothing, not as garbage.
    void bitmapsReadAsQtReadsThem() {
        const QStringList names = QDir(":/images").entryList(QDir::Files);
        QVERIFY(names.size() >= 19);
        for (const QString& name : names) {
            QFile file(":/images/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const QImage ours = platform::DecodeBitmapFile(bytes);
            const QImage qts = QImage::fromData(bytes, "bmp").convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!ours.isNull(), qPrintable(name));
            QVERIFY2(ours == qts, qPrintable(name));
            // The depth's own fast loop, where it has one, matches the loop for every depth.
            QVERIFY2(ours == platform::DecodeBitmapFile(bytes, platform::BitmapDecoding::General), qPrintable(name));

            for (qsizetype cut : {qsizetype(0), qsizetype(14), qsizetype(54), bytes.size() - 1})
                QVERIFY2(platform::DecodeBitmapFile(bytes.left(cut)).isNull(), qPrintable(name));
        }
        QFile block(":/images/BLOCK0.bmp");
        QVERIFY(block.open(QIODevice::ReadOnly));
        QByteArray compressed = block.readAll();
        compressed[14 + 16] = 1;  // run-length encoded: not ours to read
        QVERIFY(platform::DecodeBitmapFile(compressed).isNull());
    }

    // The shipped pictures are stored bottom up with rows that need no padding (24 bits) or top
    // down (32 bits); each fast loop must read the other layouts as the general one does.
    void fastLayoutsReadAlikeByBothLoops_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("topDown");
        QTest::newRow("24 bits, padded rows, bottom up") << 24 << 3 << false;
        QTest::newRow("24 bits, padded rows, top down") << 24 << 5 << true;
        QTest::newRow("24 bits, whole rows, top down") << 24 << 4 << true;
        QTest::newRow("24 bits, one pixel") << 24 << 1 << false;
        // Any fourth byte reads as opaque.
        QTest::newRow("32 bits, top down") << 32 << 3 << true;
        QTest::newRow("32 bits, bottom up") << 32 << 2 << false;
        QTest::newRow("32 bits, one pixel") << 32 << 1 << true;
    }
    void fastLayoutsReadAlikeByBothLoops() {
        QFETCH(int, bits);
        QFETCH(int, width);
        QFETCH(bool, topDown);
        const int height = 3;
        const int stride = (width * bits / 8 + 3) / 4 * 4;
        QByteArray file(14 + 40 + stride * height, '\0');
        auto put32 = [&](int at, qint32 v) {
            for (int i = 0; i < 4; ++i) file[at + i] = char(quint32(v) >> (8 * i));
        };
        file[0] = 'B';
        file[1] = 'M';
        put32(2, qint32(file.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, width);
        put32(22, topDown ? -height : height);
        file[26] = 1;
        file[28] = char(bits);
        // Distinct bytes everywhere, padding included, so a slipped row or channel shows.
        for (int i = 54; i < file.size(); ++i) file[i] = char(i * 37 + 11);
        const QImage fast = platform::DecodeBitmapFile(file);
        QCOMPARE(fast.size(), QSize(width, height));
        QCOMPARE(fast.format(), QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) QCOMPARE(qAlpha(fast.pixel(x, y)), 255);
        QCOMPARE(fast, platform::DecodeBitmapFile(file, platform::BitmapDecoding::General));
        QCOMPARE(fast, QImage::fromData(file, "bmp").convertToFormat(QImage::Format_RGB32));
    }

    // A bar too narrow for its titles still shows the style's own chevron, made when first drawn.
    void narrowMenuBarShowsTheStylesChevron() {
        QMainWindow window;
        for (const char* title : {"Игра", "Настройки", "Помощь", "Ещё одно меню", "И ещё одно"})
            window.menuBar()->addMenu(QString::fromUtf8(title))->addAction("Пункт");
        platform::ShowMenuBarKeyboardMode(window.menuBar());
        window.setFixedWidth(120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* chevron = window.menuBar()->findChild<QToolButton*>("qt_menubar_ext_button");
        QVERIFY(chevron);
        QTRY_VERIFY(chevron->isVisible());
        const QSize side(16, 16);
        const QImage shown = chevron->icon().pixmap(side).toImage();
        QVERIFY(!shown.isNull());
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        std::unique_ptr<QStyle> plain(
            QStyleFactory::create((proxy ? proxy->baseStyle() : QApplication::style())->name()));
        QVERIFY(plain);
        QCOMPARE(shown, plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(side).toImage());
    }

    // Our own texts are drawn in the application font alone when it has all their characters; a
    // name the player types or reads, in an entry or a label, may hold any character and keeps the
    // fallback fonts. The name entry, built from its description, gets them too.
    void fallbackFontsStayWherePlayersTypeAndReadNames() {
        QFont alone = QApplication::font();
        const bool covered = QApplication::font().styleStrategy() & QFont::NoFontMerging;
        alone.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(alone);
        for (const QChar c : QString("Игра окончена. Таблица рекордов «Средне» Ёё 0123 Ctrl+N"))
            if (covered) QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
        QLineEdit entry;
        QLabel name;
        for (QWidget* shown : {static_cast<QWidget*>(&entry), static_cast<QWidget*>(&name)}) {
            // As when it is first shown.
            shown->ensurePolished();
            QVERIFY2(!(shown->font().styleStrategy() & QFont::NoFontMerging), shown->metaObject()->className());
        }
    }

    void programIconIsTheSixteenColourImageOfMainicon() {
        const QImage ours = platform::ReadIconImage(":/icons/MAINICON.ico", 32);
        QCOMPARE(ours.size(), QSize(32, 32));
        QImageReader reader(":/icons/MAINICON.ico", "ico");
        QImage qts;
        do {
            const QImage image = reader.read();
            if (image.size() == QSize(32, 32)) qts = image;
        } while (qts.isNull() && reader.jumpToNextImage());
        QVERIFY2(!qts.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(ours, qts.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(platform::ReadIconImage(":/icons/MAINICON.ico", 20).isNull());
    }

    void keysBecomeVirtualKeyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 37;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 38;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 39;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 40;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 32;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
        QTest::newRow("keypad Left") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << 37;
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 37;
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 78;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 112;
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 101;
        QTest::newRow("%") << int(Qt::Key_Percent) << 0 << 0;
        QTest::newRow("&") << int(Qt::Key_Ampersand) << 0 << 0;
        QTest::newRow("Cyrillic") << int(0x0444) << 0 << 0;
    }
    void keysBecomeVirtualKeyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(platform::VirtualKeyOf(event)), code);
    }

    // Whatever was drawn since the last paint, the changes handed on bring a target that copies
    // them to show the whole bitmap: squares drawn once, erased and painted again in the same or
    // another colour, areas left alone for rounds and then drawn over twice, more areas than the
    // list holds. Each round draws a few areas of a few colours, as the board does, then paints.
    void changesBringATargetToShowTheBitmap_data() {
        QTest::addColumn<bool>("squares");
        QTest::addColumn<int>("mostPerRound");
        QTest::newRow("squares of a grid, a move's worth a round") << true << 12;
        QTest::newRow("squares of a grid, more than the list holds") << true << 40;
        QTest::newRow("rectangles that overlap in part") << false << 12;
    }
    void changesBringATargetToShowTheBitmap() {
        QFETCH(bool, squares);
        QFETCH(int, mostPerRound);
        QImage bitmap(120, 100, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        QImage target = bitmap.copy();
        platform::Changes changes;
        changes.Start(bitmap);
        const QRgb colours[] = {qRgb(0, 0, 0), qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200)};
        std::mt19937 random(7);
        const auto below = [&](int n) { return int(random() % unsigned(n)); };
        for (int round = 0; round < 400; ++round) {
            const int drawings = 1 + below(mostPerRound);
            for (int d = 0; d < drawings; ++d) {
                QRect area;
                if (squares)
                    area = QRect(20 * below(6), 20 * below(5), 20, 20);
                else
                    area = QRect(below(110), below(90), 1 + below(30), 1 + below(30)) & bitmap.rect();
                const QRgb colour = colours[below(4)];
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x) bitmap.setPixel(x, y, colour);
                changes.Drawn(area);
            }
            changes.Take(bitmap, [&](const QRect& area) {
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x) target.setPixel(x, y, bitmap.pixel(x, y));
            });
            if (target != bitmap) QFAIL(qPrintable(QString("the target differs after round %1").arg(round)));
        }
    }
};

MORVANTA_UI_TEST_MAIN(PlatformTest)
#include "platform_test.moc"
