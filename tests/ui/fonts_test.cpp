// fonts_test.cpp: every text of every window drawn with a glyph for each character, whatever the
// default font. CMake runs it once for each of several default sans-serif faces.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

#include "app/about.h"
#include "app/startup.h"
#include "game/texts.h"
#include "platform/help.h"
#include "records/dialog.h"
#include "records/scores.h"
#include "records/texts.h"
#include "tests/ui/ui_support.h"
#include "ui/host.h"
#include "ui/main.h"

using namespace ui_testing;

namespace {

// A text and the font a control draws it with.
struct ShownText {
    QString where;
    QString text;
    QFont font;
};

bool HasGlyphZero(const QList<QGlyphRun>& runs) {
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return true;
    return false;
}

// True when some character of the text has no glyph in the font (or its fallbacks, where the
// font keeps them): glyph 0 is the empty box a player would see.
bool ShowsAnEmptyBox(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    return HasGlyphZero(layout.glyphRuns());
}

QString Named(const QObject* object) {
    return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName();
}

void AddMenu(std::vector<ShownText>& shown, const QMenu* menu, const QString& where) {
    shown.push_back({where, menu->title(), menu->font()});
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            AddMenu(shown, action->menu(), where + QLatin1String(" > ") + action->text());
            continue;
        }
        // A tab stands between an item's text and its shortcut; it is not drawn.
        for (const QString& part : action->text().split(QLatin1Char('\t')))
            shown.push_back({where, part, menu->font()});
        shown.push_back({where, action->shortcut().toString(QKeySequence::NativeText), menu->font()});
    }
}

// What a window and its controls show, each with the font it is drawn in; a line edit's and a
// text browser's context menus too, in Qt's translation.
std::vector<ShownText> TextsOf(QWidget* window) {
    std::vector<ShownText> shown;
    window->ensurePolished();
    shown.push_back({Named(window) + QLatin1String(" title"), window->windowTitle(), window->font()});
    for (QWidget* control : window->findChildren<QWidget*>()) {
        control->ensurePolished();
        const QString where = Named(window) + QLatin1String(" / ") + Named(control);
        if (auto* label = qobject_cast<QLabel*>(control)) shown.push_back({where, label->text(), label->font()});
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown.push_back({where, button->text(), button->font()});
        if (auto* bar = qobject_cast<QMenuBar*>(control)) {
            for (const QAction* action : bar->actions()) {
                shown.push_back({where, action->text(), bar->font()});
                if (action->menu()) AddMenu(shown, action->menu(), where);
            }
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            shown.push_back({where, edit->text(), edit->font()});
            const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            menu->ensurePolished();
            AddMenu(shown, menu.get(), where + QLatin1String(" context menu"));
        }
        if (auto* browser = qobject_cast<QTextBrowser*>(control)) {
            const std::unique_ptr<QMenu> menu(browser->createStandardContextMenu());
            menu->ensurePolished();
            AddMenu(shown, menu.get(), where + QLatin1String(" context menu"));
        }
    }
    return shown;
}

// The help's document: every piece of text, table cells and headings included, in the face the
// document gives it (the window's font unless a heading or code asks for another).
bool HelpShowsAnEmptyBox(QTextBrowser* help, QString& piece) {
    const QTextDocument* document = help->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (ShowsAnEmptyBox(fragment.text(), fragment.charFormat().font().resolve(document->defaultFont()))) {
                piece = fragment.text();
                return true;
            }
        }
    return false;
}

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    static QList<QWidget*> Windows() { return {MainForm, ScoresForm, &records::NameDialog(), AboutForm}; }

private slots:
    void initTestCase() {
        // The face this run was meant to have as the default; where it is not installed, skip.
        const QString wanted = qEnvironmentVariable("MORVANTA_TEST_DEFAULT_FONT");
        // Read where the theme's font is kept as it came, with its fallbacks.
        const QString family = QFontInfo(QApplication::font("QLabel")).family();
        if (!wanted.isEmpty() && family != wanted)
            QSKIP(qPrintable(QString("the default face is %1, not %2").arg(family, wanted)));
        qInfo("default face: %s", qPrintable(family));
        QVERIFY(QDir::setCurrent(folder.path()));
        game::InstallHost(ui::WindowHost());
        app::CreateWindows(*platform::App());
        QVERIFY(MainForm && AboutForm);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void cleanupTestCase() {
        if (MainForm) app::DestroyWindows(*platform::App());
    }

    // Drawn without fallbacks, the default face goes by its own name, the one Qt finds for the
    // theme's generic family; what keeps the fallbacks keeps the theme's family.
    void theDefaultFaceGoesByTheNameItsAliasFinds() {
        const QFont shown = QApplication::font();
        if (!(shown.styleStrategy() & QFont::NoFontMerging)) QSKIP("the default face keeps its fallbacks");
        QFont theme = QApplication::font("QLabel");
        theme.setStyleStrategy(QFont::NoFontMerging);
        QCOMPARE(shown.family(), QFontInfo(theme).family());
        QCOMPARE(QFontInfo(shown).family(), QFontInfo(theme).family());
        QCOMPARE(QFontInfo(shown).pixelSize(), QFontInfo(theme).pixelSize());
    }

    // Menus, titles, labels, the name entry and the context menus of Qt: no empty box anywhere.
    void everyWindowDrawsEveryCharacter() {
        for (QWidget* window : Windows())
            for (const ShownText& shown : TextsOf(window))
                QVERIFY2(!ShowsAnEmptyBox(shown.text, shown.font),
                         qPrintable(shown.where + QLatin1String(": ") + shown.text));
    }

    // The boxes' buttons, and every message of the game in their text.
    void messageBoxesDrawEveryCharacter() {
        QStringList messages;
        for (const char* text :
             {game::AbandonQuestion, game::GameOverNotice, records::ClearQuestion, records::NotSavedWarning,
              records::NoSpaceReason, records::NotPermittedReason, records::TooLargeReason,
              records::OldTableUnreadableReason, records::LockedReason, records::WriteErrorReason, records::EasyCaption,
              records::NormalCaption, records::HardCaption})
            messages << QString::fromUtf8(text);
        std::vector<ShownText> shown;
        WhenModal([&](QWidget* box) { shown = TextsOf(box); });
        platform::App()->MessageBox(messages.join(QLatin1Char('\n')), platform::MessageButtons::YesNo);
        QVERIFY(!shown.empty());
        for (const ShownText& text : shown)
            QVERIFY2(!ShowsAnEmptyBox(text.text, text.font), qPrintable(text.where + QLatin1String(": ") + text.text));
    }

    // The key table's arrows, the dashes, the bold headings and the code in the help window.
    void helpDrawsEveryCharacter() {
        QVERIFY(platform::App()->HelpContext(999));
        auto* help = qobject_cast<QTextBrowser*>(platform::HelpWindowOf(MainForm));
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(help->toPlainText().contains(QString::fromUtf8("←")));
        QString block;
        QVERIFY2(!HelpShowsAnEmptyBox(help, block), qPrintable(block));
        for (const ShownText& shown : TextsOf(help))
            QVERIFY2(!ShowsAnEmptyBox(shown.text, shown.font),
                     qPrintable(shown.where + QLatin1String(": ") + shown.text));
        help->close();
    }

    // Whatever the default face: a text drawn without fallback fonts holds only the characters
    // that start-up checked, so another face with all of those draws it whole as well.
    void textsWithoutFallbacksHoldOnlyCheckedCharacters() {
        const QString checked = platform::CharactersOfOwnTexts();
        QList<QWidget*> windows = Windows();
        QVERIFY(platform::App()->HelpContext(999));
        windows << platform::HelpWindowOf(MainForm);
        std::vector<ShownText> shown;
        for (QWidget* window : windows)
            for (const ShownText& text : TextsOf(window)) shown.push_back(text);
        WhenModal([&](QWidget* box) {
            for (const ShownText& text : TextsOf(box)) shown.push_back(text);
        });
        platform::App()->MessageBox(QString::fromUtf8(game::AbandonQuestion), platform::MessageButtons::YesNo);
        platform::HelpWindowOf(MainForm)->close();
        for (const ShownText& text : shown) {
            if (!(text.font.styleStrategy() & QFont::NoFontMerging)) continue;
            for (const QChar c : text.text)
                QVERIFY2(checked.contains(c), qPrintable(text.where + QLatin1String(": ") + text.text));
        }
    }
};

MORVANTA_UI_TEST_MAIN(FontsTest)
#include "fonts_test.moc"
