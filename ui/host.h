// host.h: the rules' host on the window side: repaints go to the main window's board, questions
// and ticks to its menu and boxes, cues to the sound, game over to the shell's records command.
#pragma once

#include "game/host.h"

namespace ui {

game::Host& WindowHost();

}  // namespace ui
