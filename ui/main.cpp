// main.cpp: the main window and its commands.
#include "ui/main.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <ctime>

#include "game/rules.h"
#include "platform/keys.h"
#include "platform/menubar.h"
#include "ui/shell.h"
#include "ui/sound/cues.h"

TMainForm* MainForm = nullptr;

namespace {

// A menu item runs its handler with itself as sender. Ticks belong to the handlers: Qt's own
// toggle of a checkable item is undone first, so a "No" to a question leaves the ticks alone.
void OnClick(QAction* item, TMainForm* form, void (TMainForm::*handler)(QObject*)) {
    QObject::connect(item, &QAction::triggered, form, [item, form, handler] {
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        (form->*handler)(item);
    });
}

}  // namespace

TMainForm::TMainForm() {
    setupUi(this);
    OnClick(NewGame, this, &TMainForm::NewGameClick);
    OnClick(ExitGame, this, &TMainForm::ExitGameClick);
    OnClick(Easy, this, &TMainForm::EasyClick);
    OnClick(Normal, this, &TMainForm::NormalClick);
    OnClick(Hard, this, &TMainForm::HardClick);
    OnClick(IsSound, this, &TMainForm::IsSoundClick);
    OnClick(RecordTable, this, &TMainForm::RecordTableClick);
    OnClick(AboutGame, this, &TMainForm::AboutGameClick);
    OnClick(HelpGame, this, &TMainForm::HelpGameClick);
    OnCreate = [this] { FormCreate(this); };
    OnDestroy = [this] { FormDestroy(this); };

    // Fixed size, no maximise box; the menu bar sits above the 420 x 420 board.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    platform::ShowMenuBarKeyboardMode(MainMenu);
    platform::TickCheckedItemsOnly(MainMenu);

    // One session per run, seeded from the clock and at Normal, as every run starts.
    game::BeginSession(static_cast<std::uint32_t>(std::time(nullptr)), game::Difficulty::Normal);
    try {
        ui::LoadBoardImages();
    } catch (...) {
        // The window is not created, so no destroy event will free what was loaded.
        ui::FreeBoardImages();
        throw;
    }
    board_.emplace(Image->GetCanvas());
}

void TMainForm::FormDestroy(QObject*) { ui::FreeBoardImages(); }

void TMainForm::ExitGameClick(QObject*) { platform::App()->Terminate(); }

void TMainForm::NewGameClick(QObject*) { game::StartNewGame(); }

void TMainForm::FormKeyDown(QObject*, std::uint16_t& Key, Qt::KeyboardModifiers) { game::HandleGameKey(Key); }

void TMainForm::FormCreate(QObject*) { game::StartNewGame(); }

void TMainForm::EasyClick(QObject*) { game::SetDifficulty(game::Difficulty::Easy); }
void TMainForm::NormalClick(QObject*) { game::SetDifficulty(game::Difficulty::Normal); }
void TMainForm::HardClick(QObject*) { game::SetDifficulty(game::Difficulty::Hard); }

void TMainForm::IsSoundClick(QObject*) { IsSound->setChecked(!IsSound->isChecked()); }

void TMainForm::RecordTableClick(QObject*) {
    if (ui::Shell().ShowRecordsTable) ui::Shell().ShowRecordsTable();
}

void TMainForm::AboutGameClick(QObject*) {
    if (ui::Shell().ShowAbout) ui::Shell().ShowAbout();
}

void TMainForm::HelpGameClick(QObject*) { platform::App()->HelpContext(GameHelpContext); }

bool TMainForm::AskYesNo(const QString& text) {
    return platform::App()->MessageBox(text, platform::MessageButtons::YesNo) != platform::MessageAnswer::No;
}

void TMainForm::ShowNotice(const QString& text) { platform::App()->MessageBox(text, platform::MessageButtons::Ok); }

void TMainForm::TickDifficulty(game::Difficulty d) {
    Easy->setChecked(d == game::Difficulty::Easy);
    Normal->setChecked(d == game::Difficulty::Normal);
    Hard->setChecked(d == game::Difficulty::Hard);
}

bool TMainForm::event(QEvent* event) {
    // Qt offers a key to the window before it looks for a menu shortcut of that key. The game's
    // keys are taken here, with any modifiers: they are never a shortcut, so the search, the
    // costliest step of a key on its way to the rules, is skipped, and the shortcuts keep theirs.
    if (event->type() == QEvent::ShortcutOverride &&
        game::IsGameKey(platform::VirtualKeyOf(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Every key-down, auto-repeats included; modifiers are passed on and not looked at.
    std::uint16_t key = platform::VirtualKeyOf(*event);
    FormKeyDown(this, key, event->modifiers());
    // What the key changed is painted and sent to the screen now, not after a further turn of the
    // event loop: the repaint Qt has queued for this window is delivered at once.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void PlayCue(TMainForm* form, game::SoundCue cue) {
    sound::RequestCue(form->IsSound->isChecked(), static_cast<int>(cue));
}
