// about.cpp: the About window.
#include "app/about.h"

#include <QKeyEvent>

#include "platform/application.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm() {
    setupUi(this);
    connect(OkLabel, &platform::Label::clicked, this, [this] { OkLabelClick(OkLabel); });
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    platform::Application::CentreOnScreen(this);
}

// Closing a modal window ends its display with the cancel result.
void TAboutForm::OkLabelClick(QObject*) { close(); }

void TAboutForm::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void AboutGameClick() { platform::App()->ExecModal(*AboutForm); }
