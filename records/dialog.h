// dialog.h: the name dialog and the entry of a new record at the end of a game.
#pragma once

#include <QDialog>

#include "game/session.h"
#include "ui_dialog.h"

class TDialogForm : public QDialog, public Ui::TDialogForm {
public:
    // Built hidden at its designed place, (200, 108) on the screen.
    TDialogForm();

    // Show event: cue 4, nothing else.
    void FormShow(QObject* Sender);
    void OkLabelClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    // No key handling of its own: Escape and Enter do not close it.
    void keyPressEvent(QKeyEvent* event) override;
};

// The one name dialog, set when it is first wanted and valid until shutdown; empty until then.
extern TDialogForm* DialogForm;

namespace records {

// The name dialog, built hidden the first time a record asks for a name (or a test for the
// dialog). Building it looks up the fallback fonts of its entry, for names in any script: with a
// desktop's thousands of fonts that costs more than the rest of the start, so it waits until a
// player can see it; it then lives on, with its place and its text, as if made at start-up.
TDialogForm& NameDialog();

// The rules' records hook at game over: sets the level of the game just played, and when its
// points beat an entry asks for a name, stores the result at its rank and shows the records
// window without waiting. True when the result was entered.
bool TryEnterRecord(const game::GameResult& result);

}  // namespace records
