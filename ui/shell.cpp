// shell.cpp: the main window's shell commands, kept as start-up set them.
#include "ui/shell.h"

namespace ui {

namespace {
ShellCommands commands;
}

void SetShellCommands(const ShellCommands& set) { commands = set; }

const ShellCommands& Shell() { return commands; }

}  // namespace ui
