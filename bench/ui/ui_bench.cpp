// ui_bench.cpp: what one key costs in the real main window on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/startup.h"
#include "game/rules.h"
#include "platform/application.h"
#include "ui/host.h"
#include "ui/main.h"

namespace {

void Deal() {
    game::GameState.Running = false;
    game::StartNewGame();
    QCoreApplication::processEvents();
}

// Left and Right in turn, so the piece never reaches a wall: the rules, the erase and the repaint
// of at most twelve squares into the picture, and the request to show them.
void KeyThroughTheRules(benchmark::State& state) {
    Deal();
    bool left = true;
    for (auto _ : state) {
        game::HandleGameKey(left ? game::KeyLeft : game::KeyRight);
        left = !left;
    }
    QCoreApplication::processEvents();
}
BENCHMARK(KeyThroughTheRules);

void TurnThroughTheRules(benchmark::State& state) {
    Deal();
    for (int i = 0; i < 8; ++i) game::HandleGameKey(game::KeyDown);
    for (auto _ : state) game::HandleGameKey(game::KeySpace);
    QCoreApplication::processEvents();
}
BENCHMARK(TurnThroughTheRules);

// The whole way of a key press: Qt's event to the window, the key table, the rules, painting,
// and the repaint of the changed rectangle into the window's backing store.
void KeyEventToScreen(benchmark::State& state) {
    Deal();
    bool left = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, left ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &press);
        QCoreApplication::processEvents();
        left = !left;
    }
}
BENCHMARK(KeyEventToScreen);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    game::InstallHost(ui::WindowHost());
    app::CreateWindows(application);
    MainForm->show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app::DestroyWindows(application);
    return 0;
}
