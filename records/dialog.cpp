// dialog.cpp: the name dialog, and TryEnterRecord, its only user.
#include "records/dialog.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "game/host.h"
#include "game/session.h"
#include "platform/application.h"
#include "platform/label.h"
#include "platform/modal.h"
#include "records/scores.h"
#include "records/store.h"

TDialogForm* DialogForm = nullptr;

TDialogForm::TDialogForm() {
    setupUi(this);
    QPalette editColours = Edit->palette();
    editColours.setColor(QPalette::Text, Qt::black);
    platform::SetLook(Edit, platform::DesignFont(13), editColours);
    platform::SetLook(OkLabel, platform::DesignFont(13, true), platform::OnBlack(Qt::white));
    connect(OkLabel, &platform::Label::clicked, this, [this] { OkLabelClick(OkLabel); });
    platform::PrepareModalWindow(this);
    setFixedSize(size());
    // The outer position, as the window was designed; Qt keeps it, or wherever it was moved, for
    // every later showing.
    move(200, 108);
}

void TDialogForm::FormShow(QObject*) { game::CurrentHost().PlayCue(game::SoundCue::RecordsShown); }

// Closing ends the modal display; how it was closed is never asked, so the close box is OK too.
void TDialogForm::OkLabelClick(QObject*) { close(); }

void TDialogForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow(this);
    QDialog::showEvent(event);
}

void TDialogForm::keyPressEvent(QKeyEvent* event) { event->ignore(); }

namespace records {

TDialogForm& NameDialog() {
    if (!DialogForm) platform::App()->CreateForm(DialogForm);
    return *DialogForm;
}

bool TryEnterRecord(const game::GameResult& result) {
    TableLevel = game::TableLevelOf(result.Difficulty);
    ScoresForm->Level->setText(QString::fromUtf8(LevelCaption(TableLevel)));
    LoadScoreTable();
    // An open records window shows the table just loaded, so Level and its rows always agree.
    if (ScoresForm->isVisible()) FillRecordsWindow();
    if (RankOf(result.Points) < 0) return false;

    platform::App()->ExecModal(NameDialog());
    // Another game in this folder may have saved a record while the name was typed: the result
    // is ranked again in the table as it is now.
    const EnterOutcome outcome =
        EnterResult(EncodeName(DialogForm->Edit->text().toStdString()), result.Points, result.Lines, result.Blocks);
    if (!outcome.saved) TellNotSaved(TableLevel, outcome.saved);
    ShowRecordsWithoutWaiting();
    return true;
}

}  // namespace records
