// menubar.h: the menu bar's keyboard mode, made visible, and menus that tick only checked items.
#pragma once

class QMenuBar;

namespace platform {

// A lone tap of Alt hands the keys to the menu bar until Escape or another tap; from that moment
// the current title is drawn highlighted, so the player sees where the arrows go. F10 opens the
// first menu; the window's own key handler still receives it.
void ShowMenuBarKeyboardMode(QMenuBar* bar);

// Menu bars made from now on make the chevron they show when their titles do not fit only when
// it is first drawn, not with the bar. Sets the application's style: call before any window.
void DrawMenuBarChevronsWhenShown();

// The menus of bar draw a tick beside a checked item and nothing beside an unchecked one, where
// the style would draw an empty check box. Sizes and text positions stay the style's own. Call
// once the bar holds its menus.
void TickCheckedItemsOnly(QMenuBar* bar);

}  // namespace platform
