// scores.h: the records window: one level's table in ten rows, the three level switches and the
// clear command.
#pragma once

#include <QDialog>

#include "records/store.h"
#include "ui_scores.h"

class TScoresForm : public QDialog, public Ui::TScoresForm {
public:
    // Built hidden and centred; sets TableLevel to 1, matching "Средне" in Level.
    TScoresForm();

    // Show event of every hidden-to-shown change: cue 4, then the current level loaded and shown.
    void FormShow(QObject* Sender);
    void EasyLevelClick(QObject* Sender);
    void NormalLevelClick(QObject* Sender);
    void HardLevelClick(QObject* Sender);
    void ClearClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes the window as its close box does, also where no window manager gives it one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool labelsSized_ = false;
};

// The one records window, set at start-up and valid until shutdown.
extern TScoresForm* ScoresForm;

namespace records {

// The caption of Level for a table level: "Легко", "Средне" or "Сложно".
const char* LevelCaption(int level);
// Tells the player in a warning box that the table of level was not saved, and why.
void TellNotSaved(int level, SaveResult result);
// Copies ScoreTable into the forty row labels of ScoresForm.
void FillRecordsWindow();
// The main window's records command: the window shown modally. When it already stands open
// (after a new record) it only comes to the front.
void ShowRecordsTable();
// Shows the records window without waiting; when it is open already, its rows are refilled from
// the table and it comes to the front.
void ShowRecordsWithoutWaiting();

}  // namespace records
