// desktop.h: the window system the game comes up on, chosen before Qt starts.
#pragma once

#include <QByteArray>

namespace platform {

// The window platforms Qt is to try, in order, for these values of QT_QPA_PLATFORM,
// XDG_CURRENT_DESKTOP and DISPLAY; empty for Qt's own choice. On GNOME, with no choice of the
// player's and an X display at hand, the game comes up through XWayland: mutter draws no frames
// for Wayland clients, and the only frame Debian's Qt draws itself cuts the narrow windows' titles,
// offers minimise and maximise on fixed windows and boxes, and leaves placing to a compositor that
// does not centre; mutter frames and places X windows as every other desktop does.
QByteArray WindowPlatformsFor(const QByteArray& asked, const QByteArray& currentDesktop, const QByteArray& display);

// Before the application object is made: sets QT_QPA_PLATFORM, for Qt to read, where the above
// chooses, unless the program was given -platform.
void ChooseWindowPlatform(bool platformArgument);
// Once Qt has started: takes back what ChooseWindowPlatform set, so that no program started from
// the game inherits the choice.
void ForgetWindowPlatformChoice();

}  // namespace platform
