// application.cpp: windows in creation order, the loop, the boxes and the error guard.
#include "platform/application.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <fontconfig/fontconfig.h>

#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/menubar.h"
#include "platform/modal.h"
#include "platform/texts.h"

namespace platform {

namespace {

Application* theApplication = nullptr;

// A screen's own density is rounded to a whole factor (Xft.dpi 144, 1.5, gives 2; 120 gives 1), so
// that the board's pixels map to whole squares of device pixels. A factor the user forces with
// QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS is not rounded: the picture control averages for it.
void PrepareHighDpi() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

// While the window platform starts, Qt's messages are held back: when it cannot start, the player
// reads which platform failed and Qt's own reason, without its advice to reinstall, and the program
// ends with 1.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;
QtMessageHandler previousHandler = nullptr;
QString platformAsked;  // the -platform argument, if any

// Qt's lines that a platform's plugin could not be found or loaded, and the platforms they name.
void PluginFailures(QStringList& lines, QStringList& platforms) {
    for (const HeldMessage& message : *heldMessages) {
        QString line = message.text.trimmed();
        if (!line.startsWith(QLatin1String("Could not find the Qt platform plugin")) &&
            !line.startsWith(QLatin1String("Could not load the Qt platform plugin")))
            continue;
        if (line.endsWith(QLatin1Char('.'))) line.chop(1);
        lines << line;
        const QString name = line.section(QLatin1Char('"'), 1, 1);
        if (!name.isEmpty() && !platforms.contains(name)) platforms << name;
    }
}

QString Quoted(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QString::fromUtf8(PlatformNamesJoiner));
}

// Why the X display could not serve: the sentence for a failed X11 platform.
QString XDisplaySentence() {
    const QString x = qEnvironmentVariable("DISPLAY");
    QString why;
    if (!x.isEmpty())
        why = QString::fromUtf8(XDisplayUnreachableReason).arg(x);
    else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        why = QString::fromUtf8(NoDisplayVariablesReason);
    else
        why = QString::fromUtf8(NoDisplayVariableReason);
    return QString::fromUtf8(NoDesktopSessionLines).arg(why);
}

QString StartFailure() {
    QStringList lines, platforms;
    PluginFailures(lines, platforms);
    if (platforms.isEmpty()) {
        const QString asked = platformAsked.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformAsked;
        platforms << (asked.isEmpty() ? QStringLiteral("xcb") : asked);
    }
    QString text = QString::fromUtf8(NoWindowPlatformLine)
                       .arg(platforms.size() > 1 ? QStringLiteral("s") : QString(), Quoted(platforms));
    if (!lines.isEmpty()) text += QString::fromUtf8(QtSaidPart).arg(lines.join(QLatin1String("; ")));
    text += QLatin1String(".\n");
    if (platforms.contains(QLatin1String("xcb"))) text += XDisplaySentence();
    return text;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(qPrintable(StartFailure()), stderr);
        std::_Exit(1);
    }
    heldMessages->push_back({type, context.category ? context.category : "", text});
}

int& BeforeQt(int& argc, char** argv) {
    PrepareHighDpi();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) platformAsked = QString::fromLocal8Bit(argv[i + 1]);
    ChooseWindowPlatform(!platformAsked.isEmpty());
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(HoldMessage);
    return argc;
}

// The platform started: Qt speaks for itself again, starting with what it said meanwhile.
void ReleaseMessages() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : *heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    delete heldMessages;
    heldMessages = nullptr;
}

// Fontconfig's generic families, as Qt names them for the default font of a desktop without a
// theme of its own.
bool IsGenericFamily(const QString& family) {
    for (const char* generic : {"Sans Serif", "Serif", "Monospace", "sans-serif", "serif", "monospace"})
        if (family.compare(QLatin1String(generic), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A family name as fontconfig compares them: blanks left out, ASCII letters in lower case.
std::string FamilyKey(const FcChar8* name) {
    std::string key;
    for (const FcChar8* c = name; *c; ++c)
        if (*c != ' ') key += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return key;
}

// The family of fontconfig's best match for pattern (substituted as for a match), found among the
// fonts of the families the pattern names alone, where that is sure to be the best of all fonts:
// the pattern holds nothing that fontconfig ranks above the family's language and no font carries
// a family the pattern binds strongly. Fontconfig ranks a font that is not variable and speaks the
// pattern's language above any other, then by the place of its family in the pattern, so the first
// place that such a font holds wins, and a font of an unnamed family loses. Empty where that is not
// sure, or where fonts of that place differ in their first family, which only the full match
// decides. The first family of the font is the one Qt takes from fontconfig's sorted list.
QString BestNamedFamily(FcPattern* pattern) {
    FcValue value;
    for (const char* above :
         {FC_FILE, FC_FONTFORMAT, FC_SCALABLE, FC_COLOR, FC_FOUNDRY, FC_CHARSET, FC_POSTSCRIPT_NAME})
        if (FcPatternGet(pattern, above, 0, &value) == FcResultMatch) return {};
    FcChar8* language = nullptr;
    if (FcPatternGetString(pattern, FC_LANG, 0, &language) != FcResultMatch) return {};
    std::unordered_map<std::string, int> weak;  // a family and its first place in the pattern
    std::unordered_set<std::string> strong;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (value.type == FcTypeString) {
            if (binding == FcValueBindingWeak)
                weak.emplace(FamilyKey(value.u.s), i);
            else
                strong.insert(FamilyKey(value.u.s));
        }
    int bestPlace = std::numeric_limits<int>::max();
    const FcChar8* best = nullptr;
    bool tied = false;
    for (const FcSetName setName : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* fonts = FcConfigGetFonts(nullptr, setName);
        for (int f = 0; fonts && f < fonts->nfont; ++f) {
            FcPattern* font = fonts->fonts[f];
            int place = std::numeric_limits<int>::max();
            FcChar8* name = nullptr;
            for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
                const std::string key = FamilyKey(name);
                if (strong.count(key)) return {};
                if (const auto found = weak.find(key); found != weak.end()) place = std::min(place, found->second);
            }
            if (place == std::numeric_limits<int>::max() || place > bestPlace) continue;
            FcBool variable = FcFalse;
            FcLangSet* languages = nullptr;
            if ((FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) ||
                FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch ||
                FcLangSetHasLang(languages, language) != FcLangEqual)
                continue;
            FcChar8* first = nullptr;
            if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch) continue;
            if (place < bestPlace) {
                bestPlace = place;
                best = first;
                tied = false;
            } else if (FcStrCmp(first, best) != 0) {
                tied = true;
            }
        }
    }
    if (!best || tied) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(best));
}

// The face Qt draws font in when its family is one of the generic families, found as Qt's own
// fallback search finds it: the same request to fontconfig (the family, the slant and the system's
// language, as for text of no particular script), whose best match heads the list Qt sorts every
// font of the system into. That list costs more than the whole rest of the first frame where a
// desktop's thousands of fonts are installed; the best match alone costs a small part of it. Empty
// for a family of its own, or when fontconfig has no answer.
QString ConcreteFamily(const QFont& font) {
    if (!IsGenericFamily(font.family())) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    const int slant = font.style() == QFont::StyleItalic    ? FC_SLANT_ITALIC
                      : font.style() == QFont::StyleOblique ? FC_SLANT_OBLIQUE
                                                            : FC_SLANT_ROMAN;
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    if (FcPattern* defaults = FcPatternCreate()) {
        FcDefaultSubstitute(defaults);
        FcValue language;
        if (FcPatternGet(defaults, FC_LANG, 0, &language) == FcResultMatch)
            FcPatternAdd(pattern, FC_LANG, language, FcTrue);
        FcPatternDestroy(defaults);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QString found = BestNamedFamily(pattern);
    if (found.isEmpty()) {
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* name = nullptr;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            found = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (match) FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The game's own texts outside the help are written in Russian and plain Latin letters, digits and
// signs. Finding the fallback fonts for a font is the costliest step of the first text drawn, and a
// font that has all of those characters never needs them for those texts. Fallbacks stay where a
// text may go beyond them: the controls that show what a player typed (a name in its entry, in the
// records table, in a box) and the help, whose arrows and other faces (bold headings, code) many a
// default font lacks. A font without all of them keeps its fallbacks everywhere.
void DrawOwnTextsWithoutFallbackFonts() {
    // Set explicitly, so that it is not taken from the application font below.
    QFont merged = QApplication::font();
    merged.setStyleStrategy(QFont::StyleStrategy(merged.styleStrategy() & ~QFont::NoFontMerging));
    QFont alone = merged;
    alone.setStyleStrategy(QFont::StyleStrategy(alone.styleStrategy() | QFont::NoFontMerging));
    // The same face by its own name, so that no later font of it is looked up through the alias;
    // the fonts that keep their fallbacks keep the alias, whose list of fallbacks is the desktop's.
    if (const QString concrete = ConcreteFamily(alone); !concrete.isEmpty()) {
        QFont named = alone;
        named.setFamily(concrete);
        // Where Qt knows the face by another name, the alias stays.
        if (QFontInfo(named).family() == concrete) alone = named;
    }
    const QFontMetrics metrics(alone);
    for (const QChar c : CharactersOfOwnTexts())
        if (!metrics.inFont(c)) return;
    QApplication::setFont(alone);
    for (const char* names : {"QLabel", "QLineEdit", "QTextBrowser"}) QApplication::setFont(merged, names);
}

// Where the window's frame (of these margins around its client area) stands centred on its screen.
QPoint CentredFrame(const QWidget* window, const QMargins& margins) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return window->pos();
    const QRect available = screen->availableGeometry();
    const QSize frame = window->size().grownBy(margins);
    // Half the spare room, rounded down: a screen's logical width at 3 (1280 / 3) is rounded up,
    // and the rounded-up half would put the frame two device pixels right of the centre.
    const QPoint centred(available.left() + (available.width() - frame.width()) / 2,
                         available.top() + (available.height() - frame.height()) / 2);
    // On a screen smaller than the window, keep the title bar and the menu reachable.
    return {std::max(centred.x(), available.left()), std::max(centred.y(), available.top())};
}

const char* const FrameCentringName = "FrameCentring";
const char* const KeysBackName = "KeysBack";

// When a window shown without waiting hides, its owner takes the keys: without a window manager
// the X server would give them to the root window, and nothing of the game would have them.
class KeysBackWhenHidden : public QObject {
public:
    KeysBackWhenHidden(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner) {
        setObjectName(QLatin1String(KeysBackName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Hide && owner_ && owner_->isVisible() &&
            !QApplication::activeModalWidget())
            owner_->activateWindow();
        return false;
    }

private:
    QWidget* window_;
    QPointer<QWidget> owner_;
};

void GiveKeysBackWhenHidden(QWidget& window, QWidget* owner) {
    if (!window.findChild<QObject*>(QLatin1String(KeysBackName), Qt::FindDirectChildrenOnly))
        new KeysBackWhenHidden(&window, owner);
}

// Margins of a frame the window manager has made. kwin without a decoration reports a frame that is
// smaller than the client (right and bottom the client's size less one, negated): no frame at all.
bool IsFrame(const QMargins& margins) {
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
}

// The frame's size is known only once the window manager has framed the mapped window. That has
// usually happened by the first expose, which the first paint follows; a busy window manager frames
// it later, and the move of the client into its frame says so. Without a window manager there is no
// frame and the client stays where it was centred.
class CentreFrameWhenKnown : public QObject {
public:
    explicit CentreFrameWhenKnown(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(FrameCentringName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        } else if (watched == window_->windowHandle() &&
                   (event->type() == QEvent::Expose || event->type() == QEvent::Move)) {
            const QMargins margins = window_->windowHandle()->frameMargins();
            if (IsFrame(margins)) {
                watched->removeEventFilter(this);
                deleteLater();
                // The widget learns its frame only after this event: place the window itself. Its
                // client, not its frame: at a whole scale above 1 Qt rounds each side of the frame
                // to whole logical pixels (a border of 1 device pixel counts as 1 at 2, as 0 at 3),
                // and a frame placed by that size misses the centre by a device pixel or two. The
                // client's place in logical pixels is exact, and the window manager puts the frame
                // around it.
                const QPoint frame = CentredFrame(window_, margins);
                window_->windowHandle()->setPosition(frame + QPoint(margins.left(), margins.top()));
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

Application* App() { return theApplication; }

QString CharactersOfOwnTexts() {
    // Yo in both cases, the two guillemets and the dash (the help's title), printable ASCII, then
    // the Cyrillic A to ya.
    QString ours = QStringLiteral(u"\u0401\u0451\u00ab\u00bb\u2014");
    for (char16_t c = 0x20; c < 0x7f; ++c) ours += QChar(c);
    for (char16_t c = 0x0410; c <= 0x044f; ++c) ours += QChar(c);
    return ours;
}

Application::Application(int& argc, char** argv) : QApplication(BeforeQt(argc, argv), argv) {
    ReleaseMessages();
    ForgetWindowPlatformChoice();
    theApplication = this;
    // Only the main window ends the program, whatever other windows are still open.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::focusWindowChanged, this, &Application::KeepKeysWithTheModalWindow);
    DrawMenuBarChevronsWhenShown();
    DrawOwnTextsWithoutFallbackFonts();
}

Application::~Application() {
    DestroyForms();
    theApplication = nullptr;
}

void Application::Adopt(QWidget* window, FormEvents* events) {
    forms_.push_back({window, events});
    if (!mainForm_) {
        mainForm_ = window;
        window->installEventFilter(this);
    }
}

void Application::CentreOnScreen(QWidget* window) {
    // A Wayland compositor places windows itself.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    // A window's layout fixes its size only at the first show; ask for that size now. A window of
    // fixed size knows it already, and polishing all its controls here would only delay start-up.
    if (window->minimumSize() != window->maximumSize()) {
        window->ensurePolished();
        window->adjustSize();
    }
    // At a fractional scale Qt asks the window manager for sizes in steps of one logical pixel
    // rounded to device pixels (2 at 1.75) from a base of 0, and the manager cut a fixed size (735
    // wide) down to a multiple of that step. Counted from the size itself, the fixed size fits.
    if (window->minimumSize() == window->maximumSize()) window->setBaseSize(window->size());
    // A window shown before knows its frame. Otherwise the client is centred now and the frame once
    // the window manager has made it.
    QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (!IsFrame(margins)) margins = QMargins();
    window->move(CentredFrame(window, margins));
    if (!IsFrame(margins) && !window->findChild<QObject*>(QLatin1String(FrameCentringName), Qt::FindDirectChildrenOnly))
        new CentreFrameWhenKnown(window);
}

void Application::Run() {
    // A Terminate asked before the loop starts (say by a create event) still ends it.
    if (mainForm_) {
        CentreOnScreen(mainForm_);
        mainForm_->show();
    }
    if (terminated_) return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void Application::Terminate() {
    terminated_ = true;
    if (loop_) loop_->exit(0);
}

void Application::DestroyForms() {
    while (!forms_.empty()) {
        const OwnedForm form = forms_.back();
        forms_.pop_back();
        if (form.events && form.events->OnDestroy) Guarded(form.events->OnDestroy);
        delete form.window;
    }
    // With every window gone the program is over; windows made afterwards start a new one.
    terminated_ = false;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mainForm_ && event->type() == QEvent::Close) {
        // A question or the name dialog is answered first: the close box of the blocked main
        // window does nothing then, on every desktop (some pass the click on to the window as a
        // close, bypassing Qt's block), and the keys go back to the open window.
        if (QWidget* modal = activeModalWidget()) {
            event->ignore();
            GiveKeysTo(modal);
            return true;
        }
        // Closing the main window ends the loop; the window has no say in it.
        if (static_cast<QCloseEvent*>(event)->isAccepted()) Terminate();
    }
    return QApplication::eventFilter(watched, event);
}

void Application::GiveKeysTo(QWidget* modal) {
    // Later, once the window system has finished handing the focus over.
    QTimer::singleShot(0, modal, [modal] {
        if (modal != activeModalWidget() || !modal->isVisible()) return;
        modal->raise();
        modal->activateWindow();
    });
}

void Application::KeepKeysWithTheModalWindow(QWindow* focused) {
    // A click on a window that a modal one blocks gives that window the keyboard on a Wayland
    // compositor, and Qt lets no key through to it: the keys would reach no window at all.
    QWidget* modal = activeModalWidget();
    if (!modal || !focused || modal->windowHandle() == focused) return;
    for (const OwnedForm& form : forms_)
        if (form.window != modal && form.window->windowHandle() == focused) return GiveKeysTo(modal);
}

QWidget* Application::ModalOwner() const {
    if (QWidget* modal = activeModalWidget(); modal && modal->isVisible()) return modal;
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form)
        if (form->window->isVisible() && form->window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return form->window;
    return mainForm_;
}

int Application::ExecModal(QDialog& dialog) {
    const QPointer<QWidget> active = activeWindow();
    QWidget* owner = ModalOwner();
    if (owner && owner != &dialog) {
        dialog.winId();
        owner->winId();
        dialog.windowHandle()->setTransientParent(owner->windowHandle());
    }
    const int result = dialog.exec();
    // Without a window manager nobody else hands the keys back.
    if (active && active->isVisible()) active->activateWindow();
    return result;
}

void Application::ShowWithoutWaiting(QWidget& window) {
    if (mainForm_ && mainForm_ != &window && platformName().startsWith(QLatin1String("wayland"))) {
        window.winId();
        mainForm_->winId();
        window.windowHandle()->setTransientParent(mainForm_->windowHandle());
    }
    window.show();
    // A window shown by the program, not by a click, is made active by no one else where there
    // is no window manager, and a window manager may keep the keys with the window that had them.
    window.raise();
    window.activateWindow();
    if (mainForm_ && mainForm_ != &window) GiveKeysBackWhenHidden(window, mainForm_);
}

MessageAnswer Application::MessageBox(const QString& text, MessageButtons buttons, QMessageBox::Icon icon) {
    const QPointer<QWidget> active = activeWindow();
    QMessageBox box(icon, Title, text, QMessageBox::NoButton, ModalOwner());
    // Texts may come from a file or the player: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Fixed captions: the player sees Russian buttons whatever the system language.
    QPushButton* no = nullptr;
    if (buttons == MessageButtons::YesNo) {
        box.addButton(QString::fromUtf8(YesCaption), QMessageBox::YesRole);
        no = box.addButton(QString::fromUtf8(NoCaption), QMessageBox::NoRole);
        // Every question of the game asks before something is thrown away: Return or Space on a
        // freshly opened box keeps it.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
    } else {
        QPushButton* ok = box.addButton(QString::fromUtf8(OkCaption), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    PrepareModalWindow(&box);
    KeepArrowsOffTheButtons(box);
    FitMessageBoxWidth(box);
    AlignTextWithoutIcon(box);
    box.exec();
    if (active) active->activateWindow();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return box.clickedButton() == no ? MessageAnswer::No : MessageAnswer::Yes;
}

void Application::ShowException(const std::exception& error) {
    MessageBox(QString::fromUtf8(error.what()) + QLatin1Char('.'), MessageButtons::Ok, QMessageBox::Critical);
}

void Application::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

QString Application::QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool Application::UseQtTranslation(const QString& language, const QString& folder) {
    auto* translation = new QTranslator(this);
    if (!translation->load(QStringLiteral("qtbase_") + language, folder)) {
        delete translation;
        return false;
    }
    if (qtTranslation_) {
        removeTranslator(qtTranslation_);
        delete qtTranslation_;
    }
    installTranslator(translation);
    qtTranslation_ = translation;
    return true;
}

bool Application::HelpContext(unsigned long context) {
    return RequestHelp(HelpFile, mainForm_, HelpContextCommand, context);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return true;
    }
}

}  // namespace platform
