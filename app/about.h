// about.h: the About window: a fixed picture with an OK label that closes it.
#pragma once

#include <QDialog>

#include "ui_about.h"

class TAboutForm : public QDialog, public Ui::TAboutForm {
public:
    TAboutForm();

    void OkLabelClick(QObject* Sender);

protected:
    // Escape closes the window as its close box does, also where no window manager gives it one.
    void keyPressEvent(QKeyEvent* event) override;
};

// The one About window, set at start-up and valid until shutdown.
extern TAboutForm* AboutForm;

// The main window's About command: the window shown modally; its result is ignored.
void ShowAbout();
