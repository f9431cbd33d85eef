// application.h: the application object: title, help file, the windows it creates, the message
// loop, message boxes owned by it and the error box.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWindow>
#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

// A window made by Application::CreateForm gets its create event right after construction and
// its destroy event right before deletion; either may be left empty.
struct FormEvents {
    std::function<void()> OnCreate;
    std::function<void()> OnDestroy;
};

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    QString Title;     // names the program and captions its message boxes
    QString HelpFile;  // the help request opens this file

    // Builds a window owned by the application and sets reference to it. The first window made
    // becomes the main window: closing it ends the program. An exception from the constructor
    // leaves reference empty and propagates; one from the create event goes to the error box.
    template <class Form>
    void CreateForm(Form*& reference);

    QWidget* MainForm() const { return mainForm_; }

    // Shows the main window centred on the screen, then dispatches events until Terminate; at
    // once if Terminate came first.
    void Run();
    // The quit request: the loop ends once the current event is handled.
    void Terminate();
    // Set by Terminate until DestroyForms.
    bool Terminated() const { return terminated_; }
    // Destroys the windows in the reverse order of their creation, each after its destroy event.
    void DestroyForms();

    // The window a modal window opening now belongs to: the open modal window, else a visible
    // always-on-top window of ours, else the main window. A modal window made transient for it
    // is stacked above it by the window manager, never hidden under it.
    QWidget* ModalOwner() const;
    // Shows dialog modally, transient for ModalOwner(), and waits until it is closed; the window
    // that was active before is active again afterwards.
    int ExecModal(QDialog& dialog);
    // Shows window without waiting. On Wayland it is made transient for the main window, so that
    // the compositor places it over the game; elsewhere the window manager is left to stack the
    // two as the player clicks them.
    void ShowWithoutWaiting(QWidget& window);

    // Modal box with the title as caption, owned by ModalOwner(); the other windows take no input
    // meanwhile, and the window that was active before is active again afterwards. A question
    // (Да, Нет) has Нет as its default and escape button; the arrows never move between the two.
    MessageAnswer MessageBox(const QString& text, MessageButtons buttons, QMessageBox::Icon icon = QMessageBox::NoIcon);
    // The error box: the message with a full stop, an error icon and OK.
    void ShowException(const std::exception& error);
    // Runs action; an exception escaping it is shown in the error box.
    void Guarded(const std::function<void()>& action);

    // Qt's own texts (context menus, standard dialogs) in language, from Qt's translation
    // qtbase_<language> in folder (Qt's own translations by default). Returns false and changes
    // nothing when that file is missing or unreadable: Qt then speaks English, as without a call.
    bool UseQtTranslation(const QString& language, const QString& folder = QtTranslationsFolder());
    static QString QtTranslationsFolder();

    // Help on a context number from the help file, with the main window as owner.
    bool HelpContext(unsigned long context);

    // Every event Qt delivers passes here, so an exception from any handler ends in the error box
    // and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Centres the window's frame on its screen: at once by the client area when the frame is not
    // yet known, and once more before the first paint when a window manager has framed it. Nothing
    // on Wayland, where the compositor places windows.
    static void CentreOnScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OwnedForm {
        QWidget* window;
        FormEvents* events;
    };
    void Adopt(QWidget* window, FormEvents* events);
    // Makes the open modal window the active one once more, on the next turn of the loop.
    static void GiveKeysTo(QWidget* modal);
    // When one of our windows that the open modal window blocks takes the keyboard.
    void KeepKeysWithTheModalWindow(QWindow* focused);

    std::vector<OwnedForm> forms_;
    QPointer<QWidget> mainForm_;
    QEventLoop* loop_ = nullptr;  // the message loop while Run runs
    QTranslator* qtTranslation_ = nullptr;
    bool terminated_ = false;
};

// The one application object, or null when there is none.
Application* App();

// Every character that the texts of our windows, menus and boxes may hold, Qt's own words of their
// context menus included (the help and what a player typed are not bound by it). Where the default
// font has all of them, those texts are drawn without fallback fonts.
QString CharactersOfOwnTexts();

template <class Form>
void Application::CreateForm(Form*& reference) {
    reference = nullptr;
    Form* form = new Form();
    reference = form;
    FormEvents* events = nullptr;
    if constexpr (std::is_base_of_v<FormEvents, Form>) events = form;
    Adopt(form, events);
    if (events && events->OnCreate) Guarded(events->OnCreate);
}

}  // namespace platform
