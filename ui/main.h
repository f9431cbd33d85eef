// main.h: the main window: the board picture under the menu, key delivery, the commands, and the
// questions, notices and ticks that the rules ask for.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

#include "game/host.h"
#include "platform/application.h"
#include "ui/board.h"
#include "ui_main.h"

class TMainForm : public QMainWindow, public Ui::TMainForm, public platform::FormEvents {
public:
    // Builds the window from its description, begins the rules' session (the generator seeded
    // from the clock, PieceSize 5), loads the board images and makes the board view of Image; the
    // create event then deals the first game.
    TMainForm();

    // Events and commands.
    void FormDestroy(QObject* Sender);
    void ExitGameClick(QObject* Sender);
    void NewGameClick(QObject* Sender);
    void FormKeyDown(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers Shift);
    void FormCreate(QObject* Sender);
    void EasyClick(QObject* Sender);
    void NormalClick(QObject* Sender);
    void HardClick(QObject* Sender);
    void IsSoundClick(QObject* Sender);
    void RecordTableClick(QObject* Sender);
    void AboutGameClick(QObject* Sender);
    void HelpGameClick(QObject* Sender);

    // What the rules ask of the window.
    bool AskYesNo(const QString& text);
    void ShowNotice(const QString& text);
    void TickDifficulty(game::Difficulty d);

    // The board view of Image, where the rules' repaint requests go.
    ui::BoardView& Board() { return *board_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<ui::BoardView> board_;
};

// The one main window, set at start-up and valid until shutdown.
extern TMainForm* MainForm;

// Asks for a sound cue; the tick of form's "Звук" item decides whether it may play.
void PlayCue(TMainForm* form, game::SoundCue cue);

// Context number of the help page that F1 opens.
constexpr unsigned long GameHelpContext = 999;
