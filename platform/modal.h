// modal.h: what every modal window of the game shares: a dialog frame without minimise or maximise
// box, no answer from a key that was already held when the window opened, and a width for the
// game's message boxes that shows their whole caption.
#pragma once

class QMessageBox;
class QWidget;

namespace platform {

// Title, system menu and close box only; "stays on top" is kept if the window had it. Call after
// any other change of the window's flags.
void SetDialogFrame(QWidget* window);

// From now on, every time window is shown: the auto-repeats of a key that was held down before it
// opened are dropped (only a fresh press reaches it), and a minimise that the window manager does
// anyway while the window is modal is undone, so the blocked main window never sits there with
// nothing to answer. Install once, after construction.
void IgnoreKeysHeldOnOpen(QWidget* window);

// Both of the above: the one call a new modal window needs.
void PrepareModalWindow(QWidget* window);

// In a box with buttons only Tab, Shift+Tab and the mouse move between them: the arrows are the
// game's own keys, and a player who keeps playing into a box must not land on another answer.
// Return and Space still answer the button that has the focus.
void KeepArrowsOffTheButtons(QMessageBox& box);

// Narrowest width of a message box, with a frame of normal margins.
constexpr int MessageBoxMinimumWidth = 180;
// Widens box so that its caption fits the window manager's title bar beside its buttons, and never
// below MessageBoxMinimumWidth.
void FitMessageBoxWidth(QMessageBox& box);
// A box without an icon starts its text at the margin, where Qt leaves a gap before it as though
// something stood there. Call after the icon is set.
void AlignTextWithoutIcon(QMessageBox& box);

}  // namespace platform
