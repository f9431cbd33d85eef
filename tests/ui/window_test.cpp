// window_test.cpp: the main window as the player meets it: the board picture, keys, menu, the
// questions and notices, help, About, and the board at other screen scales.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "app/about.h"
#include "app/startup.h"
#include "game/rules.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "tests/ui/ui_support.h"
#include "ui/board.h"
#include "ui/host.h"
#include "ui/main.h"
#include "ui/sound/cues.h"

using namespace ui_testing;

namespace {

const QImage& Picture() { return MainForm->Image->Bitmap(); }

QPoint WellSquare(int column, int row) { return {ui::WellLeft + 20 * column, ui::WellTop + 20 * row}; }

std::set<std::pair<int, int>> PieceCells() {
    std::set<std::pair<int, int>> cells;
    const auto& p = game::CurrentPiece;
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            if (p.shape[i][j]) cells.insert({p.x + i, p.y + j});
    return cells;
}

bool ShowsColour(QPoint at, game::CellColour colour) {
    const QImage square = Square(Picture(), at.x(), at.y());
    return colour == 0 ? IsBlack(square) : square == ui::BlockImages[colour - 1]->Image();
}

// A fresh game without a question, as after a game over.
void DealWithoutQuestion() {
    game::GameState.Running = false;
    MainForm->NewGame->trigger();
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(MainForm, &press);
}

int OccupiedCells(const game::PieceShape& shape) {
    int n = 0;
    for (const auto& column : shape)
        for (int cell : column) n += cell != 0;
    return n;
}

// The window as its backing store holds it, which is what the screen shows: unlike a widget's
// grab, nothing is painted anew for it, so a device pixel a repaint left stale shows.
QImage Screen() {
    QPaintDevice* device = MainForm->backingStore()->paintDevice();
    if (device->devType() == QInternal::Pixmap)
        return static_cast<QPixmap*>(device)->toImage().convertToFormat(QImage::Format_RGB32);
    if (device->devType() == QInternal::Image)
        return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    return {};
}

// Fills the bottom row except under the piece's lowest cells, drops the piece there and settles
// it: the row is complete and goes, and the whole well is drawn again.
void SettleIntoAFullRow() {
    const auto& p = game::CurrentPiece;
    for (int i = 0; i < game::WellColumns; ++i) {
        const int k = i - p.x;
        game::Well[i][game::WellRows - 1] = k >= 0 && k < p.width && p.shape[k][p.height - 1] ? 0 : 1 + i % 9;
    }
    MainForm->Board().PaintWell();
    for (int row = 0; row < game::WellRows; ++row) Press(Qt::Key_Down);
    const int lines = game::GameState.Lines;
    Press(Qt::Key_Return);
    QCOMPARE(game::GameState.Lines, lines + 1);
}

// Moves and turns, a settle that removes a row, more moves, a new game and a move in it; each key
// painted as it comes.
void PlayMovesSettleAndNewGame(bool settle) {
    for (int key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                    Qt::Key_Space, Qt::Key_Left})
        Press(key);
    if (!settle) return;
    SettleIntoAFullRow();
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) Press(key);
    DealWithoutQuestion();
    QCoreApplication::processEvents();
    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
}

// Collects the rectangles that a widget repaints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    // Game overs load and create records files: keep them out of the build folder.
    QTemporaryDir folder;

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(folder.path()));
        game::InstallHost(ui::WindowHost());
        app::CreateWindows(*platform::App());
        QVERIFY(MainForm && AboutForm);
        // The first game is on the picture before the window is ever shown.
        QVERIFY(game::GameState.Running);
        QVERIFY(!MainForm->isVisible());
        QCOMPARE(CounterAt(Picture(), ui::PointsTop), QString("000000"));
        MainForm->show();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    void cleanupTestCase() { app::DestroyWindows(*platform::App()); }

    void init() {
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        DealWithoutQuestion();
    }

    void windowIsFixedBoardUnderMenu() {
        QCOMPARE(MainForm->windowTitle(), QString("Morvanta"));
        QCOMPARE(MainForm->Image->geometry(), QRect(0, MainForm->menuBar()->height(), 420, 420));
        QCOMPARE(MainForm->size(), QSize(420, 420 + MainForm->menuBar()->height()));
        QCOMPARE(MainForm->minimumSize(), MainForm->maximumSize());
        QVERIFY(!(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void newGameShowsEmptyWellOnePieceAndZeroCounters() {
        const auto piece = PieceCells();
        QCOMPARE(game::CurrentPiece.x, (13 - game::CurrentPiece.width + 1) / 2);
        QCOMPARE(game::CurrentPiece.y, 0);
        for (int i = 0; i < 13; ++i)
            for (int j = 0; j < 20; ++j) {
                const bool covered = piece.count({i, j}) > 0;
                QVERIFY2(ShowsColour(WellSquare(i, j), covered ? game::CurrentPiece.colour : 0),
                         qPrintable(QString("well square %1,%2").arg(i).arg(j)));
            }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                QVERIFY(ShowsColour({ui::SideLeft + 20 * i, ui::PreviewTop + 20 * j},
                                    game::NextPiece.frame[i][j] * game::NextPiece.colour));
        for (int top : {ui::PointsTop, ui::LinesTop, ui::BlocksTop})
            QCOMPARE(CounterAt(Picture(), top), QString("000000"));
        // What is painted is what the window shows.
        QCOMPARE(MainForm->Image->grab().toImage().convertToFormat(QImage::Format_RGB32), Picture());
    }

    void countersShowSixLeadingDigits_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0 << "000000";
        QTest::newRow("42") << 42 << "000042";
        QTest::newRow("999999") << 999999 << "999999";
        QTest::newRow("one million") << 1000000 << "100000";
        QTest::newRow("1 234 567") << 1234567 << "123456";
        QTest::newRow("largest") << 2147483647 << "214748";
    }
    void countersShowSixLeadingDigits() {
        QFETCH(int, value);
        QFETCH(QString, shown);
        game::GameState.Points = game::GameState.Lines = game::GameState.Blocks = value;
        MainForm->Board().PaintPoints();
        MainForm->Board().PaintLines();
        MainForm->Board().PaintBlocks();
        QCOMPARE(CounterAt(Picture(), 30), shown);
        QCOMPARE(CounterAt(Picture(), 80), shown);
        QCOMPARE(CounterAt(Picture(), 130), shown);
    }

    void cellColoursUseTheirOwnImage() {
        // Colour c is BLOCK(c-1): 1 red, 9 white.
        game::Well[0][19] = 1;
        game::Well[1][19] = 9;
        MainForm->Board().PaintWell();
        QCOMPARE(Picture().pixel(10 + 10, 390 + 10) & 0xffffff, 0xfe0000u);
        QCOMPARE(Picture().pixel(30 + 10, 390 + 10) & 0xffffff, 0xffffffu);
        game::Well[0][19] = game::Well[1][19] = 0;
        MainForm->Board().PaintWell();
        QVERIFY(IsBlack(Square(Picture(), 10, 390)) && IsBlack(Square(Picture(), 30, 390)));
    }

    void moveRepaintsOldSquaresBlackNewInColourAndNothingElse() {
        QCoreApplication::processEvents();
        const auto before = PieceCells();
        const QImage picture = Picture();
        PaintSpy spy(MainForm->Image);
        QTest::keyClick(MainForm, Qt::Key_Right);
        const auto after = PieceCells();
        QVERIFY(after != before);
        QRect changed;
        for (auto [i, j] : before) {
            changed |= QRect(WellSquare(i, j), QSize(20, 20));
            if (!after.count({i, j})) QVERIFY(ShowsColour(WellSquare(i, j), 0));
        }
        for (auto [i, j] : after) {
            changed |= QRect(WellSquare(i, j), QSize(20, 20));
            QVERIFY(ShowsColour(WellSquare(i, j), game::CurrentPiece.colour));
        }
        // Outside the piece's squares the picture is untouched, and only they are repainted.
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < 420; ++x)
                if (!changed.contains(x, y)) QCOMPARE(Picture().pixel(x, y), picture.pixel(x, y));
        // Painted while the key was handled, not on a later turn of the loop.
        QVERIFY(!spy.painted.isEmpty());
        QVERIFY(changed.contains(spy.painted.boundingRect()));
    }

    // The game's keys are offered to the window before any shortcut, with any modifiers; other
    // keys still reach the window's shortcuts.
    void shortcutsNeverTakeAGameKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("game");
        QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << false;
    }
    void shortcutsNeverTakeAGameKey() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, game);
        for (int i = 0; i < 4; ++i) Press(Qt::Key_Down);
        QAction claim(MainForm);
        claim.setShortcut(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))));
        MainForm->addAction(&claim);
        int claimed = 0;
        connect(&claim, &QAction::triggered, [&claimed] { ++claimed; });
        const game::CurrentPieceState before = game::CurrentPiece;
        const int points = game::GameState.Points;
        QTest::keyClick(MainForm, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(claimed, game ? 0 : 1);
        const bool acted =
            std::memcmp(&before, &game::CurrentPiece, sizeof before) != 0 || game::GameState.Points != points;
        QCOMPARE(acted, game);
    }

    // The rules erase the piece and paint it again. A square turned in place is drawn black and
    // then in its colour: the picture ends as it was, and only the square's own cells are repainted.
    void turningASquareInPlaceRepaintsOnlyItsSquares() {
        MainForm->Board().ErasePiece();
        MainForm->Board().PaintWell();
        auto& piece = game::CurrentPiece;
        piece = game::CurrentPieceState{};
        piece.shape[0][0] = piece.shape[0][1] = piece.shape[1][0] = piece.shape[1][1] = 1;
        piece.width = piece.height = 2;
        piece.colour = 4;
        piece.x = 5;
        piece.y = 8;
        MainForm->Board().PaintPiece();
        QCoreApplication::processEvents();
        const QImage before = Picture();
        PaintSpy spy(MainForm->Image);
        Press(Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE(std::make_pair(piece.x, piece.y), std::make_pair(5, 8));
        QVERIFY(QRect(WellSquare(5, 8), QSize(40, 40)).contains(spy.painted.boundingRect()));
        QCOMPARE(Picture(), before);
        // And the next move draws from there as usual.
        Press(Qt::Key_Left);
        QVERIFY(ShowsColour(WellSquare(4, 8), 4) && ShowsColour(WellSquare(6, 8), 0));
    }

    void keysReachTheRulesAsTheirCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << -1 << 0;
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 1 << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 0 << 1;
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << -1 << 0;
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 1 << 0;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << 0 << 1;
        // Characters whose Qt codes equal the arrows' virtual-key codes must not move anything.
        QTest::newRow("% is not Left") << int(Qt::Key_Percent) << int(Qt::NoModifier) << 0 << 0;
        QTest::newRow("( is not Down") << int(Qt::Key_ParenLeft) << int(Qt::NoModifier) << 0 << 0;
        QTest::newRow("' is not Right") << int(Qt::Key_Apostrophe) << int(Qt::NoModifier) << 0 << 0;
    }
    void keysReachTheRulesAsTheirCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, dx);
        QFETCH(int, dy);
        const int x = game::CurrentPiece.x;
        const int y = game::CurrentPiece.y;
        Press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(game::CurrentPiece.x, x + dx);
        QCOMPARE(game::CurrentPiece.y, y + dy);
    }

    void upSpaceAndBothEntersAct() {
        // Low enough that any dealt piece, a straight one of six cells too, has room to turn.
        for (int i = 0; i < 4; ++i) Press(Qt::Key_Down);
        Press(Qt::Key_Up);
        QCOMPARE(game::CurrentPiece.y, 3);
        const int width = game::CurrentPiece.width;
        const int height = game::CurrentPiece.height;
        Press(Qt::Key_Space);
        QCOMPARE(std::pair(game::CurrentPiece.width, game::CurrentPiece.height), std::pair(height, width));
        // Settled low in the well, so the next piece has room at the top.
        for (int i = 0; i < 20; ++i) Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QCOMPARE(game::GameState.Blocks, 5);
        for (int i = 0; i < 20; ++i) Press(Qt::Key_Down);
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(game::GameState.Blocks, 10);
    }

    void everyAutoRepeatMovesOnce() {
        const int y = game::CurrentPiece.y;
        Press(Qt::Key_Down);
        for (int i = 0; i < 4; ++i) Press(Qt::Key_Down, Qt::NoModifier, true);
        QCOMPARE(game::CurrentPiece.y, y + 5);
    }

    void menuTreeAsDescribed() {
        struct Item {
            const char* name;
            const char* caption;  // "-" for a separator
            const char* shortcut;
            int tick;  // -1: no tick mark at all
        };
        const std::vector<std::pair<Item, std::vector<Item>>> expected = {
            {{"N1", "Игра", "", -1},
             {{"NewGame", "Новая игра", "Ctrl+N", -1},
              {"RecordTable", "Таблица рекордов", "", -1},
              {"N4", "-", "", -1},
              {"ExitGame", "Выход", "", -1}}},
            {{"N7", "Настройки", "", -1},
             {{"Easy", "Легко", "", 0},
              {"Normal", "Средне", "", 1},
              {"Hard", "Сложно", "", 0},
              {"N3", "-", "", -1},
              {"IsSound", "Звук", "", 1}}},
            {{"N2", "Помощь", "", -1},
             {{"HelpGame", "Справка", "F1", -1}, {"N13", "-", "", -1}, {"AboutGame", "О программе", "", -1}}},
        };
        QCOMPARE(MainForm->MainMenu->objectName(), QString("MainMenu"));
        QVERIFY(!MainForm->MainMenu->isNativeMenuBar());
        const QList<QAction*> top = MainForm->MainMenu->actions();
        QCOMPARE(top.size(), int(expected.size()));
        for (size_t m = 0; m < expected.size(); ++m) {
            QMenu* menu = top[m]->menu();
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), QString(expected[m].first.name));
            QCOMPARE(menu->title(), QString::fromUtf8(expected[m].first.caption));
            const QList<QAction*> items = menu->actions();
            QCOMPARE(items.size(), int(expected[m].second.size()));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const Item& want = expected[m].second[i];
                QAction* item = items[i];
                QCOMPARE(item->objectName(), QString(want.name));
                if (QString(want.caption) == "-") {
                    QVERIFY(item->isSeparator());
                    continue;
                }
                QCOMPARE(item->text(), QString::fromUtf8(want.caption));
                QCOMPARE(item->shortcut(), QKeySequence(QString(want.shortcut)));
                QCOMPARE(item->isCheckable(), want.tick >= 0);
                if (want.tick >= 0) QCOMPARE(item->isChecked(), want.tick == 1);
                QVERIFY(item->isEnabled());
                QVERIFY(!item->actionGroup());
            }
        }
    }

    // A checked item shows its tick; an unchecked one shows nothing at all before its text, not the
    // empty check box the style would draw.
    void onlyCheckedItemsShowAMark() {
        QMenu* settings = MainForm->N7;
        const QImage picture = settings->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        for (QAction* item : {MainForm->Easy, MainForm->Normal, MainForm->Hard, MainForm->IsSound}) {
            const QRect row = settings->actionGeometry(item);
            // The mark's column: a square as high as the row at its left end, clear of the frame.
            const int side = row.height() - 4;
            const QRect column((row.topLeft() + QPoint(2, 2)) * scale, QSize(side, side) * scale);
            // Past the text's end, the row shows only the menu's background.
            const QRgb background = picture.pixel(int((row.right() - 4) * scale), int(row.center().y() * scale));
            int marked = 0;
            for (int y = column.top(); y <= column.bottom(); ++y)
                for (int x = column.left(); x <= column.right(); ++x) marked += picture.pixel(x, y) != background;
            if (item->isChecked())
                QVERIFY2(marked > 10, qPrintable(item->text()));
            else
                QVERIFY2(marked == 0, qPrintable(QString("%1: %2 pixels").arg(item->text()).arg(marked)));
        }
    }

    void soundItemTogglesItsTickAndGatesCues() {
        static int started;
        started = 0;
        // A cue of an earlier test may still be playing on a loaded machine; it would drop this one.
        QTRY_VERIFY_WITH_TIMEOUT(!sound::SoundBusy, 10000);
        const auto previous = sound::ReplaceThreadStart([](void (*)(void*), void*, std::size_t) {
            ++started;
            return false;  // nothing plays; the cue is dropped and the busy flag released
        });
        QVERIFY(MainForm->IsSound->isChecked());
        PlayCue(MainForm, game::SoundCue::PieceSettled);
        QCOMPARE(started, 1);
        MainForm->IsSound->trigger();
        QVERIFY(!MainForm->IsSound->isChecked());
        PlayCue(MainForm, game::SoundCue::PieceSettled);
        QCOMPARE(started, 1);
        MainForm->IsSound->trigger();
        QVERIFY(MainForm->IsSound->isChecked());
        PlayCue(MainForm, game::SoundCue::PieceSettled);
        QCOMPARE(started, 2);
        sound::ReplaceThreadStart(previous);
    }

    void abandonAnsweredNoKeepsTheGameYesDealsAnew() {
        Press(Qt::Key_Down);
        Press(Qt::Key_Left);
        const game::CurrentPieceState piece = game::CurrentPiece;
        const QImage picture = Picture();
        {
            BoxAnswerer answerer({"Нет"});
            MainForm->NewGame->trigger();
            QCOMPARE(answerer.seen.size(), size_t(1));
            const SeenBox& box = answerer.seen[0];
            QCOMPARE(box.title, QString("Morvanta"));
            QCOMPARE(box.text, QString("Вы хотите прервать текущую игру?"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(QSet<QString>(box.buttons.begin(), box.buttons.end()), QSet<QString>({"Да", "Нет"}));
        }
        QCOMPARE(game::CurrentPiece.x, piece.x);
        QCOMPARE(game::CurrentPiece.y, piece.y);
        QCOMPARE(Picture(), picture);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
        {
            BoxAnswerer answerer({"Да"});
            MainForm->NewGame->trigger();
            QCOMPARE(answerer.seen.size(), size_t(1));
        }
        QCOMPARE(game::CurrentPiece.y, 0);
        QCOMPARE(game::CurrentPiece.x, (13 - game::CurrentPiece.width + 1) / 2);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
        // Keys go on working without the test activating anything.
        const int y = game::CurrentPiece.y;
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Down);
        QCOMPARE(game::CurrentPiece.y, y + 1);
    }

    void hardWithYesTicksOnlyHardAndDealsSixCellPieces() {
        {
            BoxAnswerer answerer({"Да"});
            MainForm->Hard->trigger();
            QCOMPARE(answerer.seen.size(), size_t(1));
        }
        QVERIFY(!MainForm->Easy->isChecked());
        QVERIFY(!MainForm->Normal->isChecked());
        QVERIFY(MainForm->Hard->isChecked());
        QCOMPARE(game::GameState.PieceSize, 6);
        QCOMPARE(OccupiedCells(game::NextPiece.frame), 6);
        QCOMPARE(int(PieceCells().size()), 6);
        {
            // A "No" leaves the ticks where they were.
            BoxAnswerer answerer({"Нет"});
            MainForm->Easy->trigger();
            QCOMPARE(answerer.seen.size(), size_t(1));
        }
        QVERIFY(!MainForm->Easy->isChecked());
        QVERIFY(MainForm->Hard->isChecked());
        QCOMPARE(game::GameState.PieceSize, 6);
        {
            BoxAnswerer answerer({"Да"});
            MainForm->Normal->trigger();
        }
        QVERIFY(MainForm->Normal->isChecked());
        QVERIFY(!MainForm->Hard->isChecked());
        QCOMPARE(game::GameState.PieceSize, 5);
    }

    void afterGameOverKeysDoNothingButCtrlNDeals() {
        std::vector<SeenBox> notices;
        {
            BoxAnswerer answerer({"OK"});
            // Settling every piece where it appears fills the top within a few pieces.
            for (int i = 0; i < 40 && game::GameState.Running; ++i) QTest::keyClick(MainForm, Qt::Key_Return);
            notices = answerer.seen;
        }
        QVERIFY(!game::GameState.Running);
        QCOMPARE(notices.size(), size_t(1));
        QCOMPARE(notices[0].text, QString("Игра окончена."));
        QCOMPARE(notices[0].title, QString("Morvanta"));
        QCOMPARE(notices[0].icon, QMessageBox::NoIcon);
        QCOMPARE(notices[0].buttons, QStringList({"OK"}));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));

        const QImage picture = Picture();
        const int points = game::GameState.Points;
        BoxAnswerer nothingExpected;
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(MainForm, Qt::Key(key));
        QCOMPARE(Picture(), picture);
        QCOMPARE(game::GameState.Points, points);

        QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(nothingExpected.seen.empty());
        QVERIFY(game::GameState.Running);
        QCOMPARE(game::GameState.Points, 0);
        QCOMPARE(CounterAt(Picture(), ui::PointsTop), QString("000000"));
    }

    void f1OpensTheGameHelpAtItsSection() {
        QTest::keyClick(MainForm, Qt::Key_F1);
        auto* help = qobject_cast<QTextBrowser*>(platform::HelpWindowOf(MainForm));
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->source().fragment(), QString("context-999"));
        QCOMPARE(help->windowTitle(), QString("Morvanta — справка"));
        const QString text = help->toPlainText();
        for (const char* topic : {"Цель игры", "Клавиши", "Очки", "Сложность", "Рекорды"})
            QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
        // Asking again reuses the window.
        MainForm->HelpGame->trigger();
        QCOMPARE(platform::HelpWindowOf(MainForm), static_cast<QWidget*>(help));
        help->close();
        // The game went on underneath.
        QVERIFY(game::GameState.Running);
    }

    // Help must never hide the game for good: a window of its own (a child window would be kept
    // above the game), beside the game where the screen has room, else centred on it, always whole
    // on the screen, and Escape or Ctrl+W close it and give the keys back.
    void helpOpensBesideTheGameAndClosesByKeys_data() {
        QTest::addColumn<int>("closeKey");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void helpOpensBesideTheGameAndClosesByKeys() {
        QFETCH(int, closeKey);
        QFETCH(int, modifiers);
        MainForm->HelpGame->trigger();
        QWidget* help = platform::HelpWindowOf(MainForm);
        QVERIFY(help && help->isVisible());
        QVERIFY(!help->parentWidget());
        const QRect screen = MainForm->screen()->availableGeometry();
        const QRect placed = help->frameGeometry();
        QVERIFY2(screen.contains(placed), qPrintable(QString("help at %1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        const QRect game = MainForm->frameGeometry();
        if (placed.intersects(game)) QVERIFY(qAbs(placed.center().x() - game.center().x()) <= 1);
        const int room = std::max(game.left() - screen.left(), screen.right() - game.right());
        if (room >= 400) QVERIFY(!placed.intersects(game));
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTest::keyClick(help, Qt::Key(closeKey), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!help->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
        QVERIFY(game::GameState.Running);
    }

    void helpForAnUnknownFileIsRefused() {
        QVERIFY(!platform::RequestHelp("C:\\GAMES\\OTHER.HLP", MainForm, platform::HelpContextCommand, 999));
        QVERIFY(!platform::RequestHelp("D:\\Morvanta\\MORVANTA.HLP", MainForm, 2, 999));
        QVERIFY(platform::RequestHelp("d:/morvanta/Morvanta.hlp", MainForm, platform::HelpContextCommand, 999));
        platform::HelpWindowOf(MainForm)->close();
    }

    // A tap of Alt hands the keys to the menu bar: the first title must show it, and Escape must
    // give the keys back to the board.
    void menuBarKeyboardModeShowsAndEscapeGivesTheKeysBack() {
        auto highlighted = [] {
            const QImage bar = MainForm->MainMenu->grab().toImage();
            const QColor highlight = MainForm->MainMenu->palette().color(QPalette::Highlight);
            int n = 0;
            for (int y = 0; y < bar.height(); ++y)
                for (int x = 0; x < bar.width(); ++x) n += QColor(bar.pixel(x, y)) == highlight;
            return n;
        };
        QCOMPARE(highlighted(), 0);
        QTest::keyClick(MainForm, Qt::Key_Alt);
        QVERIFY(MainForm->MainMenu->hasFocus());
        QCOMPARE(MainForm->MainMenu->activeAction(), MainForm->N1->menuAction());
        QVERIFY(highlighted() > 50);
        const int x = game::CurrentPiece.x;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(game::CurrentPiece.x, x);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(highlighted(), 0);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_Left);
        QCOMPARE(game::CurrentPiece.x, x - 1);
    }

    // The boxes and About offer no minimise or maximise; a box is wide enough for its caption.
    void modalWindowsAreFramedAsDialogs() {
        const Qt::WindowFlags noResizeBoxes = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        QVERIFY(!(AboutForm->windowFlags() & noResizeBoxes));
        QVERIFY(AboutForm->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(AboutForm->windowFlags() & Qt::WindowStaysOnTopHint);
        for (const char* text : {"Игра окончена.", "Вы хотите прервать текущую игру?"}) {
            bool sawIt = false;
            WhenModal([&](QWidget* box) {
                sawIt = true;
                QVERIFY(!(box->windowFlags() & noResizeBoxes));
                QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);
                QVERIFY2(box->width() >= platform::MessageBoxMinimumWidth, qPrintable(QString::number(box->width())));
                QFont bold = box->font();
                bold.setBold(true);
                QVERIFY(box->width() > QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 100);
                // No icon, so nothing stands before the text: it starts at the margin, as the
                // buttons' row does.
                const auto* label = box->findChild<QLabel*>(QLatin1String("qt_msgbox_label"));
                QVERIFY(label);
                QCOMPARE(label->geometry().left(), box->layout()->contentsMargins().left());
            });
            MainForm->ShowNotice(QString::fromUtf8(text));
            QVERIFY(sawIt);
        }
    }

    // A window manager that minimises a modal window anyway would leave the game blocked with
    // nothing to answer: the window comes back.
    void minimisedModalWindowComesBack() {
        bool cameBack = false;
        WhenModal([&](QWidget* modal) {
            modal->setWindowState(Qt::WindowMinimized);
            cameBack = QTest::qWaitFor([modal] { return !modal->isMinimized(); }, 1000) && modal->isVisible();
        });
        MainForm->AboutGame->trigger();
        QVERIFY(cameBack);
    }

    void aboutOpensModallyAndClosesByLabelOrCloseBox() {
        Press(Qt::Key_Down);
        const int y = game::CurrentPiece.y;
        QPoint placed;
        bool sawIt = false;
        WhenModal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(AboutForm));
            QCOMPARE(AboutForm->windowTitle(), QString("О программе"));
            QCOMPARE(AboutForm->size(), QSize(220, 200));
            QVERIFY(AboutForm->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(!MainForm->isEnabled() || QApplication::activeModalWidget() == AboutForm);
            QCOMPARE(AboutForm->OkLabel->text(), QString("OK"));
            QCOMPARE(AboutForm->OkLabel->geometry(), QRect(99, 162, 21, 16));
            // Return is not one of its keys.
            QTest::keyClick(AboutForm, Qt::Key_Return);
            QVERIFY(AboutForm->isVisible());
            placed = AboutForm->pos();
            sawIt = true;
            QTest::mouseClick(AboutForm->OkLabel, Qt::LeftButton);
            QVERIFY(!AboutForm->isVisible());
        });
        MainForm->AboutGame->trigger();
        QVERIFY(sawIt);
        QVERIFY(!AboutForm->isVisible());

        sawIt = false;
        WhenModal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(AboutForm));
            QCOMPARE(AboutForm->pos(), placed);
            sawIt = true;
            QCloseEvent closeBox;
            QApplication::sendEvent(AboutForm, &closeBox);
            QVERIFY(!AboutForm->isVisible());
        });
        MainForm->AboutGame->trigger();
        QVERIFY(sawIt);
        QVERIFY(!AboutForm->isVisible());

        // The game waited where it was and takes keys again.
        QCOMPARE(game::CurrentPiece.y, y);
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(MainForm, Qt::Key_Down);
        QCOMPARE(game::CurrentPiece.y, y + 1);
    }

    // Without a window manager there is no close box: Escape must close the records window and
    // About, and the keys must come back to the game without a click.
    void escapeClosesTheRecordsAndAboutWindowsAndGivesTheKeysBack_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("records") << "RecordTable";
        QTest::newRow("About") << "AboutGame";
    }
    void escapeClosesTheRecordsAndAboutWindowsAndGivesTheKeysBack() {
        QFETCH(QString, command);
        QAction* item = MainForm->findChild<QAction*>(command);
        QVERIFY(item);
        Press(Qt::Key_Down);
        const int y = game::CurrentPiece.y;
        bool closed = false;
        WhenModal([&](QWidget* modal) {
            QVERIFY(QTest::qWaitForWindowActive(modal));
            QTest::keyClick(modal, Qt::Key_Escape);
            closed = !modal->isVisible();
        });
        item->trigger();
        QVERIFY(closed);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
        QTest::keyClick(MainForm, Qt::Key_Down);
        QCOMPARE(game::CurrentPiece.y, y + 1);
    }

    // Also run at other screen scales: every device pixel on the screen must be a copy of one
    // picture pixel, never a blend, and a screen of 1.5 must be rounded to a whole factor; after
    // moves and turns too, and after a settle that removes a row and a new game, where each repaint
    // brought only the changed cells up to date at the device's resolution.
    void boardIsShownSharpAtTheScreenScale_data() {
        QTest::addColumn<int>("play");
        QTest::newRow("as dealt") << 0;
        QTest::newRow("after moves and turns") << 1;
        QTest::newRow("after a settle with a row gone and a new game") << 2;
    }
    void boardIsShownSharpAtTheScreenScale() {
        QFETCH(int, play);
        MainForm->repaint();
        if (play > 0) PlayMovesSettleAndNewGame(play == 2);
        QCoreApplication::processEvents();
        const QImage screen = Screen();
        const qreal scale = MainForm->devicePixelRatioF();
        if (qEnvironmentVariableIsSet("MORVANTA_TEST_EXPECT_SCALE"))
            QCOMPARE(scale, qEnvironmentVariable("MORVANTA_TEST_EXPECT_SCALE").toDouble());
        if (scale != std::floor(scale)) QSKIP("a fractional scale has no whole squares of device pixels");
        const QPoint origin = MainForm->Image->mapTo(MainForm, QPoint()) * scale;
        const int side = qRound(420 * scale);
        QVERIFY2(screen.rect().contains(QRect(origin, QSize(side, side))),
                 qPrintable(QString("%1x%2 %3,%4 dpr %5")
                                .arg(screen.width())
                                .arg(screen.height())
                                .arg(origin.x())
                                .arg(origin.y())
                                .arg(screen.devicePixelRatio())));
        const QImage& picture = Picture();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb want = picture.pixel(int(x / scale), int(y / scale));
                if (screen.pixel(origin.x() + x, origin.y() + y) != want)
                    QFAIL(qPrintable(QString("device pixel %1,%2 at scale %3").arg(x).arg(y).arg(scale)));
            }
    }

    // The thin top and bottom strokes of a 0 are equally heavy in the picture. Drawn nearest-pixel
    // at 1.5, one of them became two device pixels wide and the other one.
    void strokesAreEvenAtAnyScale_data() {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("the picture alone") << false;
        // Below the menu bar the picture may start inside a device pixel.
        QTest::newRow("the window") << true;
    }
    void strokesAreEvenAtAnyScale() {
        QFETCH(bool, wholeWindow);
        QWidget* grabbed = wholeWindow ? static_cast<QWidget*>(MainForm) : MainForm->Image;
        const QImage shown = grabbed->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = MainForm->devicePixelRatioF();
        const QPoint origin = MainForm->Image->mapTo(grabbed, QPoint());
        // Green is the digit's whiteness; its sum along a column is the strokes' height in pixels.
        const auto ink = [&](int x, qreal from, qreal to) {
            qreal sum = 0;
            for (int y = int(std::floor(from * scale)); y < int(std::ceil(to * scale)); ++y)
                sum += qGreen(shown.pixel(x, y)) / 255.0;
            return sum;
        };
        for (int top : {ui::PointsTop, ui::LinesTop, ui::BlocksTop})
            for (int k = 0; k < 6; ++k) {
                const int x = int(std::floor((origin.x() + ui::SideLeft + 20 * k + 9.5) * scale));
                const qreal digitTop = origin.y() + top;
                const qreal upper = ink(x, digitTop, digitTop + 10);
                const qreal lower = ink(x, digitTop + 10, digitTop + 20);
                const QString where = QString("digit %1 of the counter at %2, scale %3: strokes %4 and %5 high")
                                          .arg(k)
                                          .arg(top)
                                          .arg(scale)
                                          .arg(upper)
                                          .arg(lower);
                QVERIFY2(upper > scale, qPrintable(where));
                QVERIFY2(std::abs(upper - lower) < 0.1, qPrintable(where));
            }
    }

    // After moves and turns, each device pixel the picture covers shows the average of the
    // picture's pixels under it: no seams where the repainted rectangles meet, nothing stale.
    void fractionalScaleShowsThePictureAveragedAfterMoves_data() {
        QTest::addColumn<bool>("settle");
        QTest::newRow("after moves and turns") << false;
        // The next piece comes into the well in the colour the preview showed it in, at another
        // position within a device pixel.
        QTest::newRow("after a settle with a row gone and a new game") << true;
    }
    void fractionalScaleShowsThePictureAveragedAfterMoves() {
        QFETCH(bool, settle);
        const qreal scale = MainForm->devicePixelRatioF();
        if (scale == std::floor(scale)) QSKIP("whole factors copy pixels, see boardIsShownSharpAtTheScreenScale");
        MainForm->repaint();
        PlayMovesSettleAndNewGame(settle);
        QCoreApplication::processEvents();
        const QImage shown = Screen();
        const QImage& picture = Picture();
        const QPoint origin = MainForm->Image->pos();
        // The part of bitmap pixel i that device pixel d covers, in bitmap pixels.
        const auto overlap = [scale](int d, qreal offset, int i) {
            const qreal from = d / scale - offset;
            return std::max(0.0, std::min(from + 1 / scale, i + 1.0) - std::max(from, qreal(i)));
        };
        for (int y = int(std::ceil(origin.y() * scale)); (y + 1) / scale <= origin.y() + 420; ++y)
            for (int x = 0; (x + 1) / scale <= 420; ++x) {
                const int i0 = int(std::floor(x / scale));
                const int j0 = int(std::floor(y / scale - origin.y()));
                qreal sum[3] = {};
                for (int j = j0; j <= std::min(j0 + 1, 419); ++j)
                    for (int i = i0; i <= std::min(i0 + 1, 419); ++i) {
                        const qreal share = overlap(x, 0, i) * overlap(y, origin.y(), j) * scale * scale;
                        const QRgb p = picture.pixel(i, j);
                        sum[0] += share * qRed(p);
                        sum[1] += share * qGreen(p);
                        sum[2] += share * qBlue(p);
                    }
                const QRgb got = shown.pixel(x, y);
                const int seen[3] = {qRed(got), qGreen(got), qBlue(got)};
                for (int c = 0; c < 3; ++c)
                    if (std::abs(seen[c] - sum[c]) > 2)
                        QFAIL(qPrintable(QString("device pixel %1,%2 at scale %3 shows %4, the picture averages %5")
                                             .arg(x)
                                             .arg(y)
                                             .arg(scale)
                                             .arg(seen[c])
                                             .arg(sum[c])));
            }
    }
};

MORVANTA_UI_TEST_MAIN(WindowTest)
#include "window_test.moc"
