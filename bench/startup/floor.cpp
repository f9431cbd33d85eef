// floor.cpp: the floor the game is measured against: a bare Qt window of the game's size with the
// same three menus, whose board repaints a fixed area on every key: a 1:1 copy from a black image
// it keeps at the device's resolution, made at the first paint, the least a sharp picture can cost.
//   floor_window [WIDTHxHEIGHT]    the area repainted per key, the whole board by default
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace {

class Board : public QWidget {
public:
    explicit Board(QSize area) : area_(area) {
        setFixedSize(420, 420);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        const qreal scale = toDevice.m11();
        const QPointF phase(toDevice.dx() - std::floor(toDevice.dx()), toDevice.dy() - std::floor(toDevice.dy()));
        if (device_.isNull() || scale != scale_) {
            scale_ = scale;
            device_ = QImage(int(std::ceil(width() * scale + phase.x())), int(std::ceil(height() * scale + phase.y())),
                             QImage::Format_RGB32);
            device_.fill(Qt::black);
        }
        painter.setWorldTransform(QTransform::fromTranslate(-phase.x(), -phase.y()) *
                                  QTransform::fromScale(1 / scale, 1 / scale));
        for (const QRect& area : event->region()) {
            const QPoint from(int(std::floor(area.left() * scale + phase.x())),
                              int(std::floor(area.top() * scale + phase.y())));
            const QPoint to(int(std::ceil((area.right() + 1) * scale + phase.x())),
                            int(std::ceil((area.bottom() + 1) * scale + phase.y())));
            const QRect onDevice = QRect(from, to - QPoint(1, 1)) & device_.rect();
            painter.drawImage(onDevice.topLeft(), device_, onDevice);
        }
    }
    void keyPressEvent(QKeyEvent*) override { update(QRect(QPoint(), area_)); }

private:
    QSize area_;
    QImage device_;
    qreal scale_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QSize area(420, 420);
    if (argc > 1) {
        const QStringList sides = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (sides.size() == 2) area = QSize(sides[0].toInt(), sides[1].toInt());
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    QMenu* game = window.menuBar()->addMenu(QStringLiteral("Игра"));
    game->addAction(QStringLiteral("Новая игра"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    game->addAction(QStringLiteral("Таблица рекордов"));
    game->addSeparator();
    game->addAction(QStringLiteral("Выход"));
    QMenu* settings = window.menuBar()->addMenu(QStringLiteral("Настройки"));
    for (const char* level : {"Легко", "Средне", "Сложно"})
        settings->addAction(QString::fromUtf8(level))->setCheckable(true);
    settings->addSeparator();
    settings->addAction(QStringLiteral("Звук"))->setCheckable(true);
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Помощь"));
    help->addAction(QStringLiteral("Справка"))->setShortcut(QKeySequence(QStringLiteral("F1")));
    help->addSeparator();
    help->addAction(QStringLiteral("О программе"));
    auto* board = new Board(area);
    window.setCentralWidget(board);
    window.show();
    board->setFocus();
    return application.exec();
}
