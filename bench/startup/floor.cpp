// floor.cpp: the floor the game is measured against: a bare Qt window of the game's size with the
// same three menus, whose board area repaints as a whole on every key.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {

class Board : public QWidget {
public:
    Board() {
        setFixedSize(420, 420);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
    void keyPressEvent(QKeyEvent*) override { update(); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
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
    auto* board = new Board;
    window.setCentralWidget(board);
    window.show();
    board->setFocus();
    return application.exec();
}
