// help.h: the help request: opens the game's help document at a numbered section.
#pragma once

#include <QString>

class QWidget;

namespace platform {

// Command of the help request that opens the section of a context number.
constexpr unsigned HelpContextCommand = 1;

// The help file keeps its name from the desktop it was made for; here the name's last component
// picks a help document among the program's resources ("…\MORVANTA.HLP" is ":/help/morvanta.html").
// The document opens in a help window owned by owner, at the anchor "context-<data>" when it has one.
// False when no document answers to the name or the command is unknown.
bool RequestHelp(const QString& helpFile, QWidget* owner, unsigned command, unsigned long data);

// For tests only: the help window that RequestHelp opened for owner, if any.
QWidget* HelpWindowOf(QWidget* owner);

}  // namespace platform
