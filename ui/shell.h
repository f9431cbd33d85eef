// shell.h: what the main window asks of the rest of the program. Start-up sets these once, so
// that the main window needs neither the records nor the About window to build or link.
#pragma once

#include "game/session.h"

namespace ui {

struct ShellCommands {
    // At game over: true when the result of the game just ended entered the records.
    bool (*EnterRecord)(const game::GameResult& result) = nullptr;
    // The "Таблица рекордов" command.
    void (*ShowRecordsTable)() = nullptr;
    // The "О программе" command.
    void (*ShowAbout)() = nullptr;
};

// Unset commands do nothing, and a result then never enters the records.
void SetShellCommands(const ShellCommands& commands);
const ShellCommands& Shell();

}  // namespace ui
