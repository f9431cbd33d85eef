// shell.cpp
#include "ui/shell.h"

namespace ui {

namespace {
ShellCommands commands;
}

void SetShellCommands(const ShellCommands& set) { commands = set; }

const ShellCommands& Shell() { return commands; }

}  // namespace ui
