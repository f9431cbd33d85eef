// first_frame.cpp: an event filter on the native window that lets the first expose paint first.
#include "platform/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace platform {

namespace {

// A zero timer could fire before the first expose, and a posted event could be overtaken by input
// already read: the expose itself is the one moment that comes after the frame and before input.
class FirstFrameFilter : public QObject {
public:
    FirstFrameFilter(QWindow* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Expose || !window_->isExposed()) return false;
        window_->removeEventFilter(this);
        // The window paints and flushes its frame to the display while it handles the expose.
        QCoreApplication::sendEvent(window_, event);
        const std::function<void()> action = std::move(action_);
        deleteLater();
        action();
        return true;
    }

private:
    QWindow* window_;
    std::function<void()> action_;
};

}  // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> action) {
    window->winId();
    new FirstFrameFilter(window->windowHandle(), std::move(action));
}

}  // namespace platform
