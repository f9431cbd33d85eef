// startup.h: the program from start to end, on an application object made by the caller.
#pragma once

namespace platform {
class Application;
}

namespace app {

// Start-up up to the loop: title, help file and icon, then the windows in their order, MainForm
// first with its game dealt. Throws what the windows' construction throws.
void CreateWindows(platform::Application& application);
// Shutdown after the loop: the windows in reverse order, then the sound.
void DestroyWindows(platform::Application& application);

// Sets up the application, creates the windows, runs the loop until the player leaves, destroys
// the windows in reverse order. An error during start-up is shown in the error box and ends the
// program. Returns the exit code: 0, or 1 after a failed start.
int RunMorvanta(platform::Application& application);

}  // namespace app
