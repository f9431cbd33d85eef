// long_session.cpp: a long session in the real windows on the offscreen platform, for the memory
// it keeps: GAMES games, each settled piece by piece at the top until it is over, every box and
// the name dialog answered as they open. Prints the resident size after every 20th and the last game.
//   QT_QPA_PLATFORM=offscreen long_session [GAMES]
// Under valgrind's memcheck (--leak-check=full) it shows what the session leaks.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "game/moves.h"
#include "game/rules.h"
#include "platform/application.h"
#include "ui/host.h"
#include "ui/main.h"

namespace {

long ResidentKib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A box takes its default answer; any other modal window (the name dialog) takes Return, and is
// closed if it is still open at the next look.
void AnswerModal() {
    static QWidget* last = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QAbstractButton* answer = box->defaultButton() ? box->defaultButton() : box->escapeButton();
        if (answer) answer->click();
        return;
    }
    if (modal == last) {
        modal->close();
        return;
    }
    last = modal;
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 200;
    game::InstallHost(ui::WindowHost());
    app::CreateWindows(application);
    MainForm->show();
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, AnswerModal);
    answerer.start(5);
    QTimer::singleShot(0, [&] {
        for (int g = 1; g <= games; ++g) {
            game::GameState.Running = false;
            game::StartNewGame();
            for (int k = 0; k < 10000 && game::GameState.Running; ++k) game::HandleGameKey(game::KeyEnter);
            QCoreApplication::processEvents();
            if (g % 20 == 0 || g == games) std::printf("rss_kib_after_game_%d %ld\n", g, ResidentKib());
            std::fflush(stdout);
        }
        application.Terminate();
    });
    application.Run();
    app::DestroyWindows(application);
    return 0;
}
