// about.cpp: the About window.
#include "app/about.h"

#include <QKeyEvent>

#include "platform/application.h"
#include "platform/label.h"
#include "platform/modal.h"

// The constructor prepares one dialog that each ShowAbout call runs modally, until a label click
// or plain Escape closes it.
TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm() {
    setupUi(this);
    platform::SetLook(OkLabel, platform::DesignFont(13, true), platform::OnBlack(Qt::white));
    connect(OkLabel, &platform::Label::clicked, this, [this] { OkLabelClick(OkLabel); });
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    platform::PrepareModalWindow(this);
    // Freezes the size setupUi gave the window.
    setFixedSize(size());
    platform::Application::CentreOnScreen(this);
}

// Closing a modal window ends its display with the cancel result.
void TAboutForm::OkLabelClick(QObject*) { close(); }

void TAboutForm::keyPressEvent(QKeyEvent* event) {
    // Shift+Escape, like other keys, is ignored; QDialog's own key handling is bypassed.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        event->ignore();
}

// Dereferences AboutForm, so it is valid only between CreateHiddenWindows and DestroyWindows.
void ShowAbout() { platform::App()->ExecModal(*AboutForm); }
