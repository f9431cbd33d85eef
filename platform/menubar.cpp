// menubar.cpp: a style that highlights the current title in keyboard mode, and F10 as a second Alt.
#include "platform/menubar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace platform {

namespace {

// Some styles (Fusion among them) highlight a title only while its menu is open. In keyboard mode
// the bar holds the focus and marks a current title; draw that one as an open title is drawn.
class KeyboardModeStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem current = *item;
                current.state |= State_Sunken;
                QProxyStyle::drawControl(element, &current, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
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

}  // namespace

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
