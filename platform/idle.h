// idle.h: keeping the program asleep while the player does nothing.
#pragma once

namespace platform {

// Qt's pixmap cache runs a 30-second flush timer whenever it holds something: the window icon,
// the check marks of a menu and the buttons of a message box all put pixmaps there. Emptying it
// now and whenever one of our windows, menus or boxes is hidden stops that timer, so the idle
// program wakes for nothing. Drawing with an empty cache only redraws what it would have kept.
void DropPixmapCacheWhenWindowsHide();
void DropPixmapCache();

}  // namespace platform
