// host.h: the rules' host on the window side: repaints go to the main window's board, questions
// and ticks to its menu and boxes, cues to the sound, game over to the records hook.
#pragma once

#include "game/host.h"

namespace ui {

game::Host& WindowHost();

// The records hook: true when the result of the game just ended entered the records. Until the
// records are wired in at start-up there is none, and nothing is ever entered.
using RecordEntry = bool (*)();
void SetRecordEntry(RecordEntry entry);

}  // namespace ui
