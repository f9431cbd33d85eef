// idle.cpp: the pixmap cache emptied as windows hide.
#include "platform/idle.h"

#include <QApplication>
#include <QEvent>
#include <QPixmapCache>
#include <QWidget>

namespace platform {

namespace {

// Filters the whole application's events and empties the pixmap cache when a top-level window
// hides; hidden child widgets leave it alone.
class CacheDropper : public QObject {
public:
    explicit CacheDropper(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            QPixmapCache::clear();
        return false;
    }
};

}  // namespace

void DropPixmapCache() { QPixmapCache::clear(); }

void DropPixmapCacheWhenWindowsHide() {
    static CacheDropper* dropper = nullptr;
    if (!dropper) {
        dropper = new CacheDropper(qApp);
        qApp->installEventFilter(dropper);
        // The application deletes the filter as its child; resetting the pointer lets a later call
        // install a new one instead of keeping a dangling pointer.
        QObject::connect(dropper, &QObject::destroyed, [] { dropper = nullptr; });
    }
    DropPixmapCache();
}

}  // namespace platform
