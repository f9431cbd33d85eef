// menubar.cpp: a style that highlights the current title in keyboard mode, F10 as a second Alt, and
// a style for the menus that draws no empty check boxes.
#include "platform/menubar.h"

#include <QApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace platform {

namespace {

// The style's own chevron icon, made only when it is first drawn: making it reads three images,
// and to find their format Qt loads one image plugin after another. A bar shows its chevron only
// when its titles do not fit, which the game's bar never needs.
class ChevronWhenDrawn : public QIconEngine {
public:
    ChevronWhenDrawn(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(widget) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new ChevronWhenDrawn(*this); }

private:
    const QIcon& Icon() {
        if (icon_.isNull()) {
            QStyle* style = style_ ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    QIcon icon_;
};

// The base of the styles a menu bar is drawn with: the bar asks its style for the chevron icon
// when it is made and at every change of style.
class ChevronWhenDrawnStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new ChevronWhenDrawn(baseStyle(), which, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// Some styles (Fusion among them) highlight a title only while its menu is open. In keyboard mode
// the bar holds the focus and marks a current title; draw that one as an open title is drawn.
class KeyboardModeStyle : public ChevronWhenDrawnStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem current = *item;
                current.state |= State_Sunken;
                ChevronWhenDrawnStyle::drawControl(element, &current, painter, widget);
                return;
            }
        }
        ChevronWhenDrawnStyle::drawControl(element, option, painter, widget);
    }
};

// F10 opens the first menu, as desktop menu bars do; from there the arrows, Return and Escape
// work as after Alt.
class F10OpensMenu : public QObject {
public:
    explicit F10OpensMenu(QMenuBar* bar) : QObject(bar), bar_(bar) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        if (!bar_->actions().isEmpty() && !bar_->activeAction()) bar_->setActiveAction(bar_->actions().first());
        return false;
    }

private:
    QMenuBar* bar_;
};

// An unchecked item is drawn as an item that cannot be checked: the style keeps the same column
// for the tick (its size comes from the unchanged option), so the texts stay where they are.
class CheckedTickStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && item->checkType != QStyleOptionMenuItem::NotCheckable && !item->checked) {
                QStyleOptionMenuItem unticked = *item;
                unticked.checkType = QStyleOptionMenuItem::NotCheckable;
                QProxyStyle::drawControl(element, &unticked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void SetStyleOnMenus(QMenu* menu, QStyle* style) {
    menu->setStyle(style);
    for (QAction* action : menu->actions())
        if (action->menu()) SetStyleOnMenus(action->menu(), style);
}

}  // namespace

void DrawMenuBarChevronsWhenShown() { QApplication::setStyle(new ChevronWhenDrawnStyle); }

void TickCheckedItemsOnly(QMenuBar* bar) {
    // Shared by every menu and kept by the application, as a widget does not own its style.
    static QPointer<CheckedTickStyle> style;
    if (!style) {
        style = new CheckedTickStyle;
        style->setParent(qApp);
    }
    for (QAction* action : bar->actions())
        if (action->menu()) SetStyleOnMenus(action->menu(), style);
}

void ShowMenuBarKeyboardMode(QMenuBar* bar) {
    // One style for every bar, living as long as the application: the bar does not own its style.
    static QPointer<KeyboardModeStyle> style;
    if (!style) {
        style = new KeyboardModeStyle;
        style->setParent(qApp);
    }
    bar->setStyle(style);
    bar->window()->installEventFilter(new F10OpensMenu(bar));
}

}  // namespace platform
