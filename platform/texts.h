// texts.h: every text of our platform layer that the player reads: the captions of the message
// boxes' buttons and the error of a missing image, in UTF-8, and the lines printed on the
// terminal when no window or no sound can be had (English, as the terminal's other messages).
#pragma once

namespace platform {

// Message box buttons, the same whatever the system's language.
inline constexpr const char* YesCaption = "Да";
inline constexpr const char* NoCaption = "Нет";
inline constexpr const char* OkCaption = "OK";

// The error of an image resource not found, %1 its name.
inline constexpr const char* ResourceMissingError = "Ресурс %1 не найден";

// No window platform started: %1 "s" when several were tried, %2 their names joined by
// PlatformNamesJoiner, followed by QtSaidPart when Qt said why (%1 its lines).
inline constexpr const char* NoWindowPlatformLine =
    "Morvanta could not open its window: the window platform%1 %2 did not start";
inline constexpr const char* PlatformNamesJoiner = " and ";
inline constexpr const char* QtSaidPart = " (Qt: %1)";
// After that, for X11: %1 one of the three reasons below.
inline constexpr const char* NoDesktopSessionLines =
    "Morvanta needs a graphical desktop session to open its window: %1.\n"
    "Start it from the desktop, or set DISPLAY to a running X server.\n";
inline constexpr const char* XDisplayUnreachableReason = "the X display \"%1\" could not be reached";
inline constexpr const char* NoDisplayVariablesReason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
inline constexpr const char* NoDisplayVariableReason = "DISPLAY is not set";

// The first time no sound device opens; a format for std::printf, %s what the library said.
inline constexpr const char* NoSoundDeviceLine =
    "Morvanta: no sound device could be opened (%s); the game plays without sound.\n";

}  // namespace platform
