// startup.h: the program from start to end, on an application object made by the caller.
#pragma once

namespace platform {
class Application;
}

namespace app {

// For tests and benchmarks only, which need every window before a loop runs: start-up up to the
// loop, all at once: title, help file and icon, then the windows in their order, MainForm first
// with its game dealt (the name dialog still waits for its first record). Throws what the windows' construction throws.
void CreateWindows(platform::Application& application);
// The first half: title, help file and icon, MainForm with its game dealt, and the check that the
// hidden windows' pictures are there. The records and About commands stay unset.
void CreateMainWindow(platform::Application& application);
// The second half: ScoresForm and AboutForm in that order, then the main window's commands that
// open them. DialogForm comes when the first record asks for a name.
void CreateHiddenWindows(platform::Application& application);
// Shutdown after the loop: the windows in reverse order, then the sound.
void DestroyWindows(platform::Application& application);

// Sets up the application, creates the windows, runs the loop until the player leaves, destroys
// the windows in reverse order. The three hidden windows are built once the main window's first
// frame is on the screen, before any input is handled: the game shows as soon as a bare window.
// An error during start-up is shown in the error box and ends the program. Returns the exit code:
// 0, or 1 after a failed start.
int RunMorvanta(platform::Application& application);

}  // namespace app
