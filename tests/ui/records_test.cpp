// records_test.cpp: the records window and the name dialog as the player meets them: the rows of a
// table, level switches, clearing, the cues of each showing, and whole games that end with and
// without a new record. Every test works in a fresh folder of its own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <csignal>
#include <memory>

#include "app/startup.h"
#include "game/rules.h"
#include "records/dialog.h"
#include "records/scores.h"
#include "records/store.h"
#include "tests/ui/ui_support.h"
#include "ui/host.h"
#include "ui/main.h"
#include "ui/sound/cues.h"

using namespace ui_testing;

namespace {

// Cues that reached a worker; none plays, so every cue finds the sound free.
int cuesStarted = 0;
bool CountCue(void (*)(void*), void*, std::size_t) {
    ++cuesStarted;
    return false;
}

QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Int(std::int32_t value) {
    QByteArray bytes(4, 0);
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * k));
    return bytes;
}

QByteArray RecordBytes(const QByteArray& name, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    QByteArray field = name;
    field.resize(20, '\0');
    return field + Int(points) + Int(lines) + Int(blocks);
}

// Every row and column differs: row r is "name<r>", 9000 + r, 500 + r, -r.
QByteArray DistinctTable(const char* prefix = "name") {
    QByteArray file;
    for (int r = 0; r < 10; ++r) file += RecordBytes(QByteArray(prefix) + QByteArray::number(r), 9000 + r, 500 + r, -r);
    return file;
}

// What a table file means: the bytes after each name's zero byte are zeroed.
QByteArray Meaning(QByteArray file) {
    for (int r = 0; r * 32 < file.size(); ++r) {
        const qsizetype zero = file.indexOf('\0', r * 32);
        for (qsizetype k = zero; k >= 0 && k < r * 32 + 20; ++k) file[k] = 0;
    }
    return file;
}

QByteArray DefaultTable() {
    QByteArray file;
    for (int r = 0; r < 10; ++r) file += RecordBytes("\xCF\xF3\xF1\xF2\xEE", 120 - 10 * r, 12 - r, 60 - 5 * r);
    return file;
}

struct RowView {
    platform::Label* name;
    platform::Label* points;
    platform::Label* lines;
    platform::Label* blocks;
};

// The row-to-label mapping and colours as the window was designed, written out independently.
RowView Row(int r) {
    static const int names[10][4] = {{1, 39, 29, 19}, {2, 38, 28, 18}, {3, 37, 27, 17}, {4, 36, 26, 16},
                                     {5, 40, 30, 20}, {6, 35, 25, 15}, {7, 34, 24, 14}, {8, 33, 23, 13},
                                     {9, 32, 22, 12}, {10, 31, 21, 11}};
    auto label = [](int n) { return ScoresForm->findChild<platform::Label*>(QString("Label%1").arg(n)); };
    return {label(names[r][0]), label(names[r][1]), label(names[r][2]), label(names[r][3])};
}

QRgb RowColour(int r) { return r == 0 ? 0xff0000 : r == 1 ? 0x00ff00 : r == 2 ? 0x00ffff : 0xffffff; }

// The colours a label shows: its text colour and the black behind it, and nothing else but blends.
bool ShowsTextIn(QWidget* label, QRgb colour) {
    const QImage image = label->grab().toImage();
    bool text = false;
    bool black = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Thin glyphs are smoothed: a pixel near the colour counts.
            const int distance = std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                                 std::abs(qBlue(p) - qBlue(colour));
            text |= distance < 90;
            black |= (p & 0xffffff) == 0;
        }
    return text && black;
}

// Ends the running game with these points at this size: the top of the well is filled (no row
// full), the piece goes to the bottom, and Enter settles it; the next piece cannot come in.
void EndGameWith(int points, int pieceSize = 5) {
    game::GameState.Running = false;
    game::GameState.PieceSize = pieceSize;
    game::StartNewGame();
    for (int i = 0; i < 25; ++i) QTest::keyClick(MainForm, Qt::Key_Down);
    for (int x = 0; x < game::WellColumns - 1; ++x)
        for (int y = 0; y < 6; ++y) game::Well[x][y] = 1;
    game::GameState.Points = points - 1;
    game::GameState.Lines = 7;
    game::GameState.Blocks = 77 - pieceSize;
    QTest::keyClick(MainForm, Qt::Key_Return);
}

// A file-size limit for as long as it lives, which makes every save fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

// Types text into the focused edit box as key presses carrying the characters.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Another game holding the lock of the table file for as long as this lives.
class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const char* table) {
        if (pipe(held_) != 0 || pipe(release_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(held_[0]);
            close(release_[1]);
            const int file = open(table, O_RDONLY | O_CLOEXEC);
            char byte = 0;
            if (file < 0 || flock(file, LOCK_EX) != 0 || write(held_[1], "!", 1) != 1) _exit(1);
            while (read(release_[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(held_[1]);
        close(release_[0]);
    }
    ~LockHeldElsewhere() {
        close(release_[1]);
        close(held_[0]);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;
    // Once the other game holds the lock; false when it could not take it.
    bool Held() {
        char byte = 0;
        return read(held_[0], &byte, 1) == 1;
    }

private:
    int held_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
};

// Counts the show events that the window platform sends a window by itself, as when the player
// brings a minimised window back.
class SpontaneousShows : public QObject {
public:
    explicit SpontaneousShows(QWidget* window) : window_(window) { window_->installEventFilter(this); }
    ~SpontaneousShows() override { window_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && event->spontaneous()) ++count;
        return false;
    }

private:
    QWidget* window_;
};

// A held lock is waited for this long in these tests, not the real two seconds.
constexpr int LockWaitMilliseconds = 50;

}  // namespace

class RecordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    QString originalFolder = QDir::currentPath();
    sound::ThreadStart previousStart = nullptr;
    int previousLockWait = 0;

private slots:
    void initTestCase() {
        previousStart = sound::ReplaceThreadStart(CountCue);
        previousLockWait = records::ReplaceLockWait(LockWaitMilliseconds);
        game::InstallHost(ui::WindowHost());
        app::CreateWindows(*platform::App());
        QVERIFY(ScoresForm);
        MainForm->show();
    }

    void cleanupTestCase() {
        app::DestroyWindows(*platform::App());
        sound::ReplaceThreadStart(previousStart);
        records::ReplaceLockWait(previousLockWait);
        QDir::setCurrent(originalFolder);
    }

    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder->path()));
        ScoresForm->hide();
        records::TableLevel = 1;
        ScoresForm->Level->setText("Средне");
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        cuesStarted = 0;
    }

    // What a test changes for all that follow is put back here, so that a failed test, which
    // returns early, leaves the next one as it found it.
    void cleanup() {
        game::GameState.PieceSize = 5;
        ScoresForm->hide();
        if (DialogForm) DialogForm->hide();
    }

    void windowIsAsDesigned() {
        ScoresForm->show();
        QCOMPARE(ScoresForm->windowTitle(), QString("Таблица рекордов"));
        QCOMPARE(ScoresForm->size(), QSize(396, 327));
        QCOMPARE(ScoresForm->minimumSize(), ScoresForm->maximumSize());
        const Qt::WindowFlags flags = ScoresForm->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        struct Fixed {
            platform::Label* label;
            QPoint at;
            int pixels;
            bool italic;
            QString text;
        };
        for (const Fixed& f : {Fixed{ScoresForm->Label41, {16, 45}, 11, false, "Имя:"},
                               Fixed{ScoresForm->Label42, {200, 45}, 11, false, "Очков:"},
                               Fixed{ScoresForm->Label43, {264, 45}, 11, false, "Линий:"},
                               Fixed{ScoresForm->Label44, {328, 45}, 11, false, "Блоков:"},
                               Fixed{ScoresForm->EasyLevel, {88, 259}, 13, false, "Легко"},
                               Fixed{ScoresForm->NormalLevel, {172, 259}, 13, false, "Средне"},
                               Fixed{ScoresForm->HardLevel, {262, 259}, 13, false, "Сложно"},
                               Fixed{ScoresForm->Clear, {92, 290}, 13, false, "Очистить таблицу рекордов"},
                               Fixed{ScoresForm->Level, {158, 8}, 16, true, "Средне"}}) {
            QCOMPARE(f.label->pos(), f.at);
            QCOMPARE(f.label->text(), f.text);
            QCOMPARE(f.label->font().pixelSize(), f.pixels);
            QVERIFY(f.label->font().bold());
            QCOMPARE(f.label->font().italic(), f.italic);
            QVERIFY2(ShowsTextIn(f.label, 0xffffff), qPrintable(f.text));
            // Sized to its text, so nothing of it is cut.
            QVERIFY(f.label->width() >= f.label->fontMetrics().horizontalAdvance(f.text));
        }
        QCOMPARE(ScoresForm->Level->size(), QSize(80, 20));
        QVERIFY(ScoresForm->Level->alignment() & Qt::AlignHCenter);
        ScoresForm->close();
    }

    void rowsShowTheirEntryInTheirLabelsAndColours() {
        QByteArray table = DistinctTable();
        table.replace(0, 20, QByteArray("<b>\xA8\xE6</b>&amp;\x98").leftJustified(20, '\0'));
        WriteBytes("scoresb", table);
        ScoresForm->show();
        for (int r = 0; r < 10; ++r) {
            const RowView row = Row(r);
            const QString name = r == 0 ? QString("<b>Ёж</b>&amp;") + QChar(0xFFFD) : QString("name%1").arg(r);
            QCOMPARE(row.name->text(), name);
            QCOMPARE(row.points->text(), QString::number(9000 + r));
            QCOMPARE(row.lines->text(), QString::number(500 + r));
            QCOMPARE(row.blocks->text(), QString::number(-r));
            const int lefts[4] = {16, 200, 264, 328};
            const RowView cells = row;
            int k = 0;
            for (platform::Label* label : {cells.name, cells.points, cells.lines, cells.blocks}) {
                QCOMPARE(label->pos(), QPoint(lefts[k++], 72 + 16 * r));
                QCOMPARE(label->font().pixelSize(), 11);
                QVERIFY(!label->font().bold());
                // Names come from files: never read as markup.
                QCOMPARE(label->textFormat(), Qt::PlainText);
                QVERIFY2(ShowsTextIn(label, RowColour(r)),
                         qPrintable(QString("row %1, %2").arg(r).arg(label->objectName())));
            }
        }
        ScoresForm->close();
        QVERIFY(!ScoresForm->isVisible());
    }

    void levelLabelsSwitchTablesWithoutACueAndEveryShowingHasOne() {
        WriteBytes("scoresc", DistinctTable("hard"));
        ScoresForm->show();
        QCOMPARE(cuesStarted, 1);
        QCOMPARE(Row(0).name->text(), QString("Пусто"));
        QCOMPARE(Meaning(FileBytes("scoresb")), DefaultTable());

        QTest::mouseClick(ScoresForm->HardLevel, Qt::LeftButton);
        QCOMPARE(ScoresForm->Level->text(), QString("Сложно"));
        QCOMPARE(records::TableLevel, 2);
        QCOMPARE(Row(3).name->text(), QString("hard3"));
        QTest::mouseClick(ScoresForm->EasyLevel, Qt::LeftButton);
        QCOMPARE(ScoresForm->Level->text(), QString("Легко"));
        QCOMPARE(Meaning(FileBytes("scoresa")), DefaultTable());
        QCOMPARE(cuesStarted, 1);

        // Closing and opening again: the same level, and a cue for the new showing.
        ScoresForm->close();
        ScoresForm->show();
        QCOMPARE(ScoresForm->Level->text(), QString("Легко"));
        QCOMPARE(cuesStarted, 2);
        // Return does not close it; Escape does, as its close box does, and the next opening is a
        // new showing with its cue.
        QTest::keyClick(ScoresForm, Qt::Key_Return);
        QVERIFY(ScoresForm->isVisible());
        QTest::keyClick(ScoresForm, Qt::Key_Escape);
        QVERIFY(!ScoresForm->isVisible());
        ScoresForm->show();
        QCOMPARE(ScoresForm->Level->text(), QString("Легко"));
        QCOMPARE(cuesStarted, 3);
        ScoresForm->close();
    }

    void clearAnsweredNoWritesNothingYesResetsOnlyThisLevel() {
        WriteBytes("scoresb", DistinctTable());
        WriteBytes("scoresc", DistinctTable("hard"));
        ScoresForm->show();
        const int cues = cuesStarted;
        std::vector<SeenBox> seen;
        {
            BoxAnswerer answerer({"Нет"});
            QTest::mouseClick(ScoresForm->Clear, Qt::LeftButton);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].text, QString("Вы действительно хотите очистить таблицу рекордов?"));
        QCOMPARE(seen[0].title, QString("Morvanta"));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[0].buttons, QStringList({"Да", "Нет"}));
        QCOMPARE(FileBytes("scoresb"), DistinctTable());
        QCOMPARE(Row(0).name->text(), QString("name0"));
        {
            BoxAnswerer answerer({"Да"});
            QTest::mouseClick(ScoresForm->Clear, Qt::LeftButton);
        }
        QCOMPARE(Row(0).name->text(), QString("Пусто"));
        QCOMPARE(Row(9).points->text(), QString("30"));
        QCOMPARE(FileBytes("scoresb").size(), 320);
        QCOMPARE(FileBytes("scoresb").mid(20, 12), Int(120) + Int(12) + Int(60));
        QCOMPARE(FileBytes("scoresc"), DistinctTable("hard"));
        QCOMPARE(ScoresForm->Level->text(), QString("Средне"));
        QCOMPARE(cuesStarted, cues);
        ScoresForm->close();
    }

    void aRecordAsksTheNameStoresItAndShowsTheTableWithoutWaiting() {
        bool asked = false;
        WhenModal([&](QWidget* modal) {
            asked = true;
            QCOMPARE(modal, static_cast<QWidget*>(DialogForm));
            QCOMPARE(DialogForm->windowTitle(), QString("Имя героя!"));
            QCOMPARE(DialogForm->size(), QSize(180, 95));
            QCOMPARE(DialogForm->pos(), QPoint(200, 108));
            QVERIFY(!(DialogForm->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint)));
            QCOMPARE(DialogForm->Edit->text(), QString());
            QCOMPARE(DialogForm->Edit->maxLength(), 18);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DialogForm->Edit));
            // Neither Escape nor Enter closes it.
            QTest::keyClick(DialogForm->Edit, Qt::Key_Escape);
            QTest::keyClick(DialogForm->Edit, Qt::Key_Return);
            QVERIFY(DialogForm->isVisible());
            Type(DialogForm->Edit, "Добрыня Никитич Младший");
            QCOMPARE(DialogForm->Edit->text(), QString("Добрыня Никитич Мл"));
            QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton);
        });
        EndGameWith(115);
        QVERIFY(asked);
        QVERIFY(!DialogForm->isVisible());
        // The dialog's cue and the window's.
        QCOMPARE(cuesStarted, 2);

        const QByteArray file = FileBytes("scoresb");
        QCOMPARE(file.size(), 320);
        // Row 1, below 120: "Добрыня Никитич Мл" in the code page and its zero byte; the rows from
        // 110 down moved one down and 30 dropped out.
        QCOMPARE(file.mid(32, 19),
                 QByteArray("\xC4\xEE\xE1\xF0\xFB\xED\xFF \xCD\xE8\xEA\xE8\xF2\xE8\xF7 \xCC\xEB\0", 19));
        QCOMPARE(file.mid(52, 12), Int(115) + Int(7) + Int(77));
        QCOMPARE(Meaning(file.mid(64)), DefaultTable().mid(32, 256));
        QCOMPARE(file.mid(0, 32), DefaultTable().mid(0, 32));

        QVERIFY(ScoresForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Row(1).name->text(), QString("Добрыня Никитич Мл"));
        QVERIFY(Row(1).name->width() >= Row(1).name->fontMetrics().horizontalAdvance(Row(1).name->text()));
        QCOMPARE(Row(1).points->text(), QString("115"));

        // The menu command while it stands open: it comes to the front, nothing else happens.
        const QString before = Row(1).name->text();
        MainForm->RecordTable->trigger();
        QVERIFY(ScoresForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(cuesStarted, 2);
        QCOMPARE(Row(1).name->text(), before);

        // The next record offers the same name; OK at once keeps it. The window, still open,
        // shows the new row.
        QString offered;
        WhenModal([&](QWidget*) {
            offered = DialogForm->Edit->text();
            // Above the always-on-top records window, never under it.
            QCOMPARE(DialogForm->windowHandle()->transientParent(), ScoresForm->windowHandle());
            QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton);
        });
        EndGameWith(500);
        QCOMPARE(offered, QString("Добрыня Никитич Мл"));
        QCOMPARE(Row(0).name->text(), offered);
        QCOMPARE(Row(0).points->text(), QString("500"));
        QCOMPARE(Row(2).points->text(), QString("115"));
        ScoresForm->close();
    }

    // The game speaks Russian whatever the locale, Qt's own words too: the name box's context menu
    // is the one place a player meets them.
    void theNameBoxContextMenuIsRussian() {
        if (!QFileInfo::exists(platform::Application::QtTranslationsFolder() + "/qtbase_ru.qm"))
            QSKIP("Qt's Russian translation is not installed");
        const auto shown = [] {
            QStringList texts;
            std::unique_ptr<QMenu> menu(records::NameDialog().Edit->createStandardContextMenu());
            for (const QAction* action : menu->actions())
                if (!action->isSeparator()) texts << action->text().section('\t', 0, 0).remove('&');
            return texts;
        };
        const QStringList russian = shown();
        QCOMPARE(russian.size(), 7);  // undo, redo, cut, copy, paste, delete, select all
        for (const QString& text : russian) {
            QVERIFY2(!text.contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression("[А-Яа-яЁё]")), qPrintable(text));
        }
        // A folder without the translation changes nothing: the Russian stays.
        QTemporaryDir empty;
        QVERIFY(!platform::App()->UseQtTranslation("ru", empty.path()));
        QCOMPARE(shown(), russian);
    }

    void theCloseBoxEntersTheResultAndAnyNameIsStoredInTheCodePage() {
        struct Case {
            QString typed;
            QByteArray stored;
            QString shown;
        };
        for (const Case& c : {Case{"", "", ""}, Case{"Zoë 日本 ♥", "Zo? ?? ?", "Zo? ?? ?"}}) {
            WhenModal([&](QWidget*) {
                DialogForm->Edit->selectAll();
                DialogForm->Edit->del();
                Type(DialogForm->Edit, c.typed);
                QCloseEvent closeBox;
                QApplication::sendEvent(DialogForm, &closeBox);
            });
            EndGameWith(35);
            QVERIFY(!DialogForm->isVisible());
            QCOMPARE(Meaning(FileBytes("scoresb")).mid(9 * 32, 20), c.stored.leftJustified(20, '\0'));
            QCOMPARE(Row(9).name->text(), c.shown);
            QCOMPARE(Row(9).points->text(), QString("35"));
            QVERIFY(ScoresForm->isVisible());
            ScoresForm->close();
            QFile::remove("scoresb");
        }
    }

    void aSaveThatFailsIsToldAndTheRowsShowTheFile() {
        // A directory where the Normal table should be: the table cannot be read, so it may not
        // be saved over. The records window is closed when the game ends.
        QVERIFY(QDir().mkdir("scoresb"));
        std::vector<SeenBox> seen;
        {
            BoxAnswerer answerer({"OK"});
            WhenModal([&](QWidget*) { QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton); });
            EndGameWith(115);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].text,
                 QString("Таблица рекордов «Средне» не сохранена: прежнюю таблицу не удалось прочитать."));
        QCOMPARE(seen[0].title, QString("Morvanta"));
        QCOMPARE(seen[0].icon, QMessageBox::Warning);
        QCOMPARE(seen[0].buttons, QStringList({"OK"}));
        // Told before the records window shows, which then shows what the file holds.
        QCOMPARE(seen[0].owner, MainForm);
        QVERIFY(ScoresForm->isVisible());
        QVERIFY(QFileInfo("scoresb").isDir());
        QCOMPARE(Row(1).name->text(), QString("Пусто"));
        QCOMPARE(Row(1).points->text(), QString("110"));
        // No game-over notice on top: the result was entered, only not kept.
        QVERIFY(!QApplication::activeModalWidget());

        // The window stands open on that table while an Easy game ends under a file-size limit:
        // no row that is not on disk.
        WriteBytes("scoresa", DistinctTable("easy"));
        {
            FileSizeLimit limit(100);
            BoxAnswerer answerer({"OK"});
            WhenModal([&](QWidget*) { QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton); });
            EndGameWith(99999, 4);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].text, QString("Таблица рекордов «Легко» не сохранена: файл превысил допустимый размер."));
        QCOMPARE(seen[0].owner, static_cast<QWidget*>(ScoresForm));
        QCOMPARE(FileBytes("scoresa"), DistinctTable("easy"));
        QCOMPARE(ScoresForm->Level->text(), QString("Легко"));
        QCOMPARE(Row(0).name->text(), QString("easy0"));
        QCOMPARE(Row(0).points->text(), QString("9000"));
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"scoresa", "scoresb"}));

        // Clearing it fails the same way: told, and the rows stay as the file is.
        {
            FileSizeLimit limit(100);
            BoxAnswerer answerer({"Да", "OK"});
            QTest::mouseClick(ScoresForm->Clear, Qt::LeftButton);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(2));
        QCOMPARE(seen[1].text, QString("Таблица рекордов «Легко» не сохранена: файл превысил допустимый размер."));
        QCOMPARE(FileBytes("scoresa"), DistinctTable("easy"));
        QCOMPARE(Row(0).name->text(), QString("easy0"));
        ScoresForm->close();
    }

    void aSaveRefusedForTheLockIsToldSoAndTheRowsShowTheFile() {
        WriteBytes("scoresb", DistinctTable());
        std::vector<SeenBox> seen;
        {
            LockHeldElsewhere lock("scoresb");
            QVERIFY(lock.Held());
            BoxAnswerer answerer({"OK"});
            WhenModal([&](QWidget*) { QTest::mouseClick(DialogForm->OkLabel, Qt::LeftButton); });
            EndGameWith(99999);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].text, QString("Таблица рекордов «Средне» не сохранена: таблицу держит другая программа."));
        QCOMPARE(seen[0].icon, QMessageBox::Warning);
        QCOMPARE(seen[0].buttons, QStringList({"OK"}));
        QCOMPARE(FileBytes("scoresb"), DistinctTable());
        QVERIFY(ScoresForm->isVisible());
        QCOMPARE(Row(0).name->text(), QString("name0"));
        QCOMPARE(Row(0).points->text(), QString("9000"));
        ScoresForm->close();
    }

    void bringingTheWindowBackNeitherReloadsItNorPlaysItsCue() {
        WriteBytes("scoresb", DistinctTable());
        ScoresForm->show();
        QCOMPARE(cuesStarted, 1);
        QCOMPARE(Row(0).name->text(), QString("name0"));
        // The file changes while the window stands open; the player minimises the window and
        // brings it back, and the window platform tells it that it shows again.
        WriteBytes("scoresb", DistinctTable("other"));
        {
            SpontaneousShows shows(ScoresForm);
            ScoresForm->setWindowState(Qt::WindowMinimized);
            ScoresForm->setWindowState(Qt::WindowNoState);
            QTRY_VERIFY(shows.count > 0);
        }
        QCOMPARE(cuesStarted, 1);
        QCOMPARE(Row(0).name->text(), QString("name0"));
        // A new showing does both.
        ScoresForm->close();
        ScoresForm->show();
        QCOMPARE(cuesStarted, 2);
        QCOMPARE(Row(0).name->text(), QString("other0"));
        ScoresForm->close();
    }

    void rowsKeepToTheirColumns() {
        QByteArray table = DefaultTable();
        // Eighteen wide letters, and the widest numbers.
        table.replace(0, 32, RecordBytes(QByteArray(18, '\xC6'), INT32_MIN, INT32_MIN, INT32_MIN));
        // A hand-made line break, and a hand-made name of twenty letters with no zero byte.
        table.replace(32, 32, RecordBytes("two\nlines", 1, 2, 3));
        QByteArray twenty = RecordBytes("", 4, 5, 6);
        twenty.replace(0, 20, QByteArray(20, '\xC6'));
        table.replace(64, 32, twenty);
        WriteBytes("scoresb", table);
        ScoresForm->show();
        // Each column ends short of the next, so neighbours never touch.
        const int rights[4] = {200 - 4, 264 - 4, 328 - 4, 387 - 3};
        const int height = Row(5).name->height();
        for (int r = 0; r < 3; ++r) {
            const RowView row = Row(r);
            int k = 0;
            for (platform::Label* label : {row.name, row.points, row.lines, row.blocks}) {
                const QString where = QString("row %1, %2").arg(r).arg(label->objectName());
                QVERIFY2(label->x() + label->width() <= rights[k++], qPrintable(where));
                QVERIFY2(label->height() == height, qPrintable(where));
            }
        }
        QCOMPARE(Row(0).name->text(), QString(18, QChar(0x0416)));
        QCOMPARE(Row(0).points->text(), QString("-2147483648"));
        QCOMPARE(Row(1).name->text(), QString("two") + QChar(0xFFFD) + QString("lines"));
        // Eighteen letters and every number show whole, only narrower.
        for (platform::Label* label : {Row(0).name, Row(0).points, Row(0).lines, Row(0).blocks})
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        ScoresForm->close();
    }

    void aGameWithoutARecordEndsWithTheNoticeAndSetsTheLevel() {
        // The records window stands open on the Normal table while a Hard game ends.
        WriteBytes("scoresb", DistinctTable());
        ScoresForm->show();
        QCOMPARE(Row(0).name->text(), QString("name0"));
        std::vector<SeenBox> seen;
        {
            BoxAnswerer answerer({"OK"});
            EndGameWith(30, 6);
            seen = answerer.seen;
        }
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].text, QString("Игра окончена."));
        // The notice belongs to the records window, so it is stacked above it.
        QCOMPARE(seen[0].owner, static_cast<QWidget*>(ScoresForm));
        QCOMPARE(records::TableLevel, 2);
        QCOMPARE(ScoresForm->Level->text(), QString("Сложно"));
        QCOMPARE(Meaning(FileBytes("scoresc")), DefaultTable());
        // Level and the rows show the same table.
        QCOMPARE(Row(0).name->text(), QString("Пусто"));
        QCOMPARE(Row(9).points->text(), QString("30"));
        ScoresForm->close();

        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        bool modal = false;
        WhenModal([&](QWidget* w) {
            modal = w == ScoresForm;
            QCOMPARE(ScoresForm->Level->text(), QString("Сложно"));
            ScoresForm->close();
        });
        MainForm->RecordTable->trigger();
        QVERIFY(modal);
    }
};

MORVANTA_UI_TEST_MAIN(RecordsTest)
#include "records_test.moc"
