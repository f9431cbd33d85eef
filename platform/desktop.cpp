// desktop.cpp: XWayland on GNOME.
#include "platform/desktop.h"

#include <QList>
#include <QtGlobal>

namespace platform {

namespace {

const char* const PlatformVariable = "QT_QPA_PLATFORM";
bool platformChosen = false;

// XDG_CURRENT_DESKTOP is a list ("ubuntu:GNOME", "GNOME-Classic:GNOME"); GNOME's sessions name it
// among their entries.
bool NamesGnome(const QByteArray& currentDesktop) {
    for (const QByteArray& entry : currentDesktop.split(':'))
        if (entry.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QByteArray WindowPlatformsFor(const QByteArray& asked, const QByteArray& currentDesktop, const QByteArray& display) {
    if (!asked.isEmpty() || display.isEmpty() || !NamesGnome(currentDesktop)) return {};
    // Should the X display not answer, Qt goes on to Wayland rather than give up.
    return "xcb;wayland";
}

void ChooseWindowPlatform(bool platformArgument) {
    if (platformArgument) return;
    const QByteArray platforms =
        WindowPlatformsFor(qgetenv(PlatformVariable), qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("DISPLAY"));
    if (platforms.isEmpty()) return;
    qputenv(PlatformVariable, platforms);
    platformChosen = true;
}

void ForgetWindowPlatformChoice() {
    if (platformChosen) qunsetenv(PlatformVariable);
    platformChosen = false;
}

}  // namespace platform
