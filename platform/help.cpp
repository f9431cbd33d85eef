// help.cpp: the help window, a text browser over the help document of the resources.
#include "platform/help.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

namespace platform {

namespace {

const char* const HelpWindowName = "HelpWindow";
const char* const HelpKeeperName = "HelpWindowKeeper";

// Size of the help window where the screen has room for it.
constexpr int HelpWidth = 520;
constexpr int HelpHeight = 560;
// Narrowest help window worth placing beside the owner rather than over it.
constexpr int HelpNarrowest = 360;
// Gap between the owner's frame and the help window's.
constexpr int HelpGap = 8;

// The help window is a window of its own, not a child window of its owner: a window manager keeps
// a child window above its owner, so help over the game would hide it for good. The keeper, a
// plain child object of the owner, deletes it when the owner goes.
class HelpKeeper : public QObject {
public:
    explicit HelpKeeper(QWidget* owner) : QObject(owner), owner_(owner) {
        setObjectName(QLatin1String(HelpKeeperName));
    }
    ~HelpKeeper() override { delete window; }
    // A plain widget pointer: the filter below still sees the window while it is being destroyed.
    QPointer<QWidget> window;

protected:
    // Without a window manager nobody gives the focus back when the help window closes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window && event->type() == QEvent::Hide && owner_->isVisible()) owner_->activateWindow();
        return false;
    }

private:
    QWidget* owner_;
};

HelpKeeper* KeeperOf(QWidget* owner) {
    // By name: the keeper carries no meta-object of its own to be found by.
    return owner ? static_cast<HelpKeeper*>(
                       owner->findChild<QObject*>(QLatin1String(HelpKeeperName), Qt::FindDirectChildrenOnly))
                 : nullptr;
}

// Beside the owner on the side with more room, as wide as that room allows; centred on the owner
// when neither side has room; always whole on the screen.
void PlaceBeside(QWidget* window, QWidget* owner) {
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // The frame is known once the window has been shown; before that, allow a thin border and
    // a title bar.
    const QRect frame = window->frameGeometry();
    const QSize chrome = window->isVisible() || window->testAttribute(Qt::WA_WState_Created)
                             ? frame.size() - window->size()
                             : QSize(2, 22);
    const QRect ownerFrame = owner ? owner->frameGeometry() : QRect(available.center(), QSize());
    const int right = available.right() - ownerFrame.right() - HelpGap;
    const int left = ownerFrame.left() - available.left() - HelpGap;
    const int room = std::max(left, right) - chrome.width();
    const int height = std::min(HelpHeight, available.height() - chrome.height());
    QRect placed;
    if (room >= HelpNarrowest) {
        const int width = std::min(HelpWidth, room);
        const int x =
            right >= left ? ownerFrame.right() + 1 + HelpGap : ownerFrame.left() - HelpGap - width - chrome.width();
        placed = QRect(x, ownerFrame.top(), width + chrome.width(), height + chrome.height());
    } else {
        const int width = std::min(HelpWidth, available.width() - chrome.width());
        placed = QRect(QPoint(), QSize(width + chrome.width(), height + chrome.height()));
        placed.moveCenter(ownerFrame.center());
    }
    placed.moveTop(
        std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() + 1 - placed.height())));
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() + 1 - placed.width())));
    window->resize(placed.width() - chrome.width(), placed.height() - chrome.height());
    window->move(placed.topLeft());
}

QString DocumentFor(const QString& helpFile) {
    QString name = helpFile;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QStringLiteral(":/help/%1.html").arg(QFileInfo(name).completeBaseName().toLower());
    return QFile::exists(path) ? path : QString();
}

// Once shown, the frame may be other than guessed: move the window back whole onto the screen.
void KeepOnScreen(QWidget* window, QWidget* owner) {
    QScreen* screen = owner && owner->screen() ? owner->screen() : window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    if (available.contains(frame)) return;
    frame.moveLeft(
        std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height())));
    window->move(frame.topLeft());
}

}  // namespace

QWidget* HelpWindowOf(QWidget* owner) {
    HelpKeeper* keeper = KeeperOf(owner);
    return keeper ? keeper->window.data() : nullptr;
}

bool RequestHelp(const QString& helpFile, QWidget* owner, unsigned command, unsigned long data) {
    if (command != HelpContextCommand) return false;
    const QString document = DocumentFor(helpFile);
    if (document.isEmpty()) return false;

    HelpKeeper* keeper = KeeperOf(owner);
    if (!keeper && owner) keeper = new HelpKeeper(owner);
    auto* window = keeper ? static_cast<QTextBrowser*>(keeper->window.data()) : nullptr;
    if (!window) {
        window = new QTextBrowser;
        if (keeper)
            keeper->window = window;
        else
            window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QLatin1String(HelpWindowName));
        window->setWindowFlags(Qt::Window);
        window->setOpenExternalLinks(false);
        window->resize(HelpWidth, HelpHeight);
        // A help window closes as other reading windows do; the game gets the keys back.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(keys, window);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        if (keeper) window->installEventFilter(keeper);
    }
    const bool place = !window->isVisible();
    if (place) PlaceBeside(window, owner);
    window->show();
    if (place) KeepOnScreen(window, owner);
    window->raise();
    window->activateWindow();
    // After show, so the page is laid out at the window's width and the anchor lands at the top.
    QUrl url(QLatin1String("qrc") + document);
    url.setFragment(QStringLiteral("context-%1").arg(data));
    window->setSource(url);
    window->setWindowTitle(window->documentTitle());
    return true;
}

}  // namespace platform
