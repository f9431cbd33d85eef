// menubar.h: the menu bar's keyboard mode, made visible.
#pragma once

class QMenuBar;

namespace platform {

// A lone tap of Alt hands the keys to the menu bar until Escape or another tap; from that moment
// the current title is drawn highlighted, so the player sees where the arrows go. F10 opens the
// first menu; the window's own key handler still receives it.
void ShowMenuBarKeyboardMode(QMenuBar* bar);

}  // namespace platform
