// startup.cpp: the order of start-up and shutdown.
#include "app/startup.h"

#include <QGuiApplication>
#include <QIcon>
#include <exception>

#include "app/about.h"
#include "app/texts.h"
#include "game/host.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/first_frame.h"
#include "platform/idle.h"
#include "records/dialog.h"
#include "records/scores.h"
#include "ui/host.h"
#include "ui/main.h"
#include "ui/shell.h"
#include "ui/sound/cues.h"

namespace app {

namespace {

const char* const HelpFileName = "D:\\Morvanta\\MORVANTA.HLP";

// The 32 x 32 image of MAINICON, read by hand: Qt's icon reader is a plugin, and each further
// size is decoded and sent to the X server at every start. Launchers use the installed icons.
QIcon ProgramIcon() {
    return QIcon(QPixmap::fromImage(platform::ReadIconImage(QStringLiteral(":/icons/MAINICON.ico"), 32)));
}

// The pictures of the windows built after the first frame: a missing one still fails the start,
// before anything is on the screen.
void CheckHiddenWindowPictures() {
    for (const char* name : {"SCORES", "DIALOG", "ABOUT"})
        if (platform::FindImageResource(QLatin1String(name)).isEmpty())
            throw platform::ImageResourceMissing(QLatin1String(name));
}

}  // namespace

void CreateMainWindow(platform::Application& application) {
    application.Title = QString::fromUtf8(ProgramTitle);
    application.HelpFile = QString::fromLatin1(HelpFileName);
    application.setWindowIcon(ProgramIcon());
    // The desktop entry's name, as Wayland's app id and as X11's window class, by which the
    // desktops find the game's icon and name for its windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(MORVANTA_APP_ID));
    QCoreApplication::setApplicationName(QStringLiteral(MORVANTA_APP_ID));
    // The game speaks only Russian, whatever the locale; without Qt's translation installed, Qt's
    // few own words (an edit box's context menu) stay English.
    application.UseQtTranslation(QStringLiteral("ru"));

    // Nothing opens the other windows before they exist.
    ui::SetShellCommands({});
    application.CreateForm(MainForm);
    CheckHiddenWindowPictures();
}

void CreateHiddenWindows(platform::Application& application) {
    application.CreateForm(ScoresForm);
    // DialogForm is built when the first record asks for a name (records::NameDialog).
    application.CreateForm(AboutForm);
    // The main window's commands reach the other windows only through these.
    ui::SetShellCommands({records::TryEnterRecord, records::ShowRecordsTable, ShowAbout});
}

void CreateWindows(platform::Application& application) {
    CreateMainWindow(application);
    CreateHiddenWindows(application);
}

void DestroyWindows(platform::Application& application) {
    application.DestroyForms();
    ui::SetShellCommands({});
    MainForm = nullptr;
    ScoresForm = nullptr;
    DialogForm = nullptr;
    AboutForm = nullptr;
    sound::ShutdownSound();
}

int RunMorvanta(platform::Application& application) {
    game::InstallHost(ui::WindowHost());
    int code = 0;
    try {
        CreateMainWindow(application);
        platform::AfterFirstFrame(MainForm, [&application, &code] {
            try {
                CreateHiddenWindows(application);
                // The window icon, sent to the display with the first frame, was cached on the way.
                platform::DropPixmapCacheWhenWindowsHide();
            } catch (const std::exception& error) {
                // As at start-up: the error box, then the program ends.
                application.ShowException(error);
                code = 1;
                application.Terminate();
            }
        });
        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error);
        // The box said what went wrong; the exit status must not say that all went well.
        code = 1;
    }
    DestroyWindows(application);
    return code;
}

}  // namespace app
