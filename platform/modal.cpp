// modal.cpp: dialog frame, held keys, message box width.
#include "platform/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSpacerItem>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

const char* const ModalGuardName = "ModalGuard";

// Milliseconds between a release and a press that make them one repeat rather than two strokes.
constexpr quint64 RepeatSlack = 1;

// Room a title bar gives its icon, its buttons and its margins, beside the caption.
constexpr int TitleBarAllowance = 120;

// Sees every key event of the application while its window is shown, and drops the repeats of a
// key held since before the window opened.
class HeldKeyFilter : public QObject {
public:
    explicit HeldKeyFilter(QWidget* window) : QObject(window), window_(window) {}
    ~HeldKeyFilter() override { Stop(); }

    void Start() {
        fresh_.clear();
        released_.clear();
        qApp->installEventFilter(this);
    }
    void Stop() {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    // A key whose first press this window saw is the player's answer; the repeats of a key held
    // since before are not, whichever widget inside the window has the focus.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || widget->window() != window_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat()) released_[key->key()] = key->timestamp();
            return key->isAutoRepeat() && !fresh_.contains(key->key());
        }
        if (key->isAutoRepeat() || RepeatUnmarked(*key)) return !fresh_.contains(key->key());
        fresh_.insert(key->key());
        return false;
    }

private:
    // X sends a repeat as a release and a press at the same moment. Qt marks the pair only when it
    // sees both at once; a busy program reads them apart and gets an unmarked release and press.
    bool RepeatUnmarked(const QKeyEvent& press) const {
        const auto released = released_.constFind(press.key());
        return released != released_.constEnd() && press.timestamp() - released.value() <= RepeatSlack;
    }

    QWidget* window_;
    QSet<int> fresh_;               // keys pressed since the window was shown
    QHash<int, quint64> released_;  // when each key was last let go
};

// Follows one window's showing, hiding and minimising.
class ModalGuard : public QObject {
public:
    explicit ModalGuard(QWidget* window) : QObject(window), window_(window), keys_(new HeldKeyFilter(window)) {
        setObjectName(QLatin1String(ModalGuardName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::Show: keys_->Start(); break;
        case QEvent::Hide: keys_->Stop(); break;
        case QEvent::WindowStateChange:
            if (window_->isMinimized() && QApplication::activeModalWidget() == window_) {
                // The state may be reported more than once; only a window still minimised and
                // still modal comes back.
                QTimer::singleShot(0, window_, [window = window_] {
                    if (!window->isMinimized() || QApplication::activeModalWidget() != window) return;
                    window->showNormal();
                    window->raise();
                    window->activateWindow();
                });
            }
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget* window_;
    HeldKeyFilter* keys_;
};

// Swallows the arrow keys on their way to a button, which would move the focus with them.
class ArrowKeyStop : public QObject {
public:
    explicit ArrowKeyStop(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: return true;
        default: return false;
        }
    }
};

}  // namespace

void SetDialogFrame(QWidget* window) {
    const bool onTop = window->windowFlags() & Qt::WindowStaysOnTopHint;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    window->setWindowFlags(flags);
}

void IgnoreKeysHeldOnOpen(QWidget* window) {
    // Found by name: these classes carry no meta-object of their own to be found by.
    if (!window->findChild<QObject*>(QLatin1String(ModalGuardName), Qt::FindDirectChildrenOnly)) new ModalGuard(window);
}

void PrepareModalWindow(QWidget* window) {
    SetDialogFrame(window);
    IgnoreKeysHeldOnOpen(window);
}

void KeepArrowsOffTheButtons(QMessageBox& box) {
    auto* stop = new ArrowKeyStop(&box);
    // The box itself too: it takes the keys while no button holds the focus.
    box.installEventFilter(stop);
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) button->installEventFilter(stop);
}

void FitMessageBoxWidth(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont captionFont = box.font();
    captionFont.setBold(true);
    const int caption = QFontMetrics(captionFont).horizontalAdvance(box.windowTitle()) + TitleBarAllowance;
    const QMargins margins = grid->contentsMargins();
    const int inner = std::max(MessageBoxMinimumWidth, caption) - margins.left() - margins.right();
    // A message box sizes itself to its text; a spacer across the whole grid sets the least width.
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void AlignTextWithoutIcon(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.icon() != QMessageBox::NoIcon) return;
    // Qt keeps the first column for the icon and, without one, puts a fixed spacer there, across
    // the text's rows. The spacer keeps its rows but loses its width, and the text (with whatever
    // stands under it) begins in that first column, at the margin.
    struct Moved {
        QLayoutItem* item;
        int row, rows;
    };
    std::vector<Moved> moved;
    for (int i = grid->count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        QSpacerItem* spacer = grid->itemAt(i)->spacerItem();
        if (spacer && row == 0 && column == 0 && columns == 1)
            spacer->changeSize(0, spacer->sizeHint().height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
        else if (column == 1 && columns == 1)
            moved.push_back({grid->takeAt(i), row, rows});
    }
    for (const Moved& m : moved) grid->addItem(m.item, m.row, 0, m.rows, 2, m.item->alignment());
    grid->invalidate();
}

}  // namespace platform
