// scores.cpp: the records window.
#include "records/scores.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QShowEvent>
#include <algorithm>
#include <cstdio>

#include "game/host.h"
#include "platform/application.h"
#include "platform/label.h"
#include "platform/modal.h"
#include "records/store.h"
#include "records/texts.h"

TScoresForm* ScoresForm = nullptr;

namespace records {

namespace {

// Name, points, lines and blocks labels of each row, top row first.
struct RowLabels {
    platform::Label* TScoresForm::*name;
    platform::Label* TScoresForm::*points;
    platform::Label* TScoresForm::*lines;
    platform::Label* TScoresForm::*blocks;
};

constexpr RowLabels Rows[TableSize] = {
    {&TScoresForm::Label1, &TScoresForm::Label39, &TScoresForm::Label29, &TScoresForm::Label19},
    {&TScoresForm::Label2, &TScoresForm::Label38, &TScoresForm::Label28, &TScoresForm::Label18},
    {&TScoresForm::Label3, &TScoresForm::Label37, &TScoresForm::Label27, &TScoresForm::Label17},
    {&TScoresForm::Label4, &TScoresForm::Label36, &TScoresForm::Label26, &TScoresForm::Label16},
    {&TScoresForm::Label5, &TScoresForm::Label40, &TScoresForm::Label30, &TScoresForm::Label20},
    {&TScoresForm::Label6, &TScoresForm::Label35, &TScoresForm::Label25, &TScoresForm::Label15},
    {&TScoresForm::Label7, &TScoresForm::Label34, &TScoresForm::Label24, &TScoresForm::Label14},
    {&TScoresForm::Label8, &TScoresForm::Label33, &TScoresForm::Label23, &TScoresForm::Label13},
    {&TScoresForm::Label9, &TScoresForm::Label32, &TScoresForm::Label22, &TScoresForm::Label12},
    {&TScoresForm::Label10, &TScoresForm::Label31, &TScoresForm::Label21, &TScoresForm::Label11},
};

// Room of each column, short of the next one by a gap that keeps neighbours apart; the blocks
// column ends inside the table's panel.
constexpr int NameRoom = 178;
constexpr int NumberRoom = 58;
constexpr int BlocksRoom = 55;
// Narrower than this is no longer readable: a longer text is clipped inside its label instead.
constexpr int NarrowestStretch = 60;

// Labels size themselves to their text, as the window's layout expects, but never past their
// column: wide text is narrowed until it fits, so every row keeps to its place.
void SetText(platform::Label* label, const QString& text, int room) {
    QFont font = label->font();
    font.setStretch(QFont::Unstretched);
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural > room) {
        // Glyph advances are rounded, so the width shrinks less than the stretch: step down.
        int stretch = std::max(NarrowestStretch, room * 100 / natural);
        font.setStretch(stretch);
        while (stretch > NarrowestStretch && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setStretch(--stretch);
    }
    if (font.stretch() != label->font().stretch()) label->setFont(font);
    label->setText(text);
    label->adjustSize();
    if (label->width() > room) label->resize(room, label->height());
}

// A hand-made file may hold line breaks and other control characters: each shows as one
// replacement character, so the row stays one line high.
QString ShownName(const ScoreRecord& entry) {
    QString name = QString::fromStdString(DecodeName(entry));
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control) c = QChar(QChar::ReplacementCharacter);
    return name;
}

void SetNumber(platform::Label* label, std::int32_t value, int room) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SetText(label, QString::fromLatin1(text), room);
}

void ChooseLevel(int level) {
    TableLevel = level;
    ScoresForm->Level->setText(QString::fromUtf8(LevelCaption(level)));
    LoadScoreTable();
    FillRecordsWindow();
}

}  // namespace

void TellNotSaved(int level, SaveResult result) {
    const char* reason = WriteErrorReason;
    switch (result.failure) {
    case SaveFailure::NoSpace: reason = NoSpaceReason; break;
    case SaveFailure::NotPermitted: reason = NotPermittedReason; break;
    case SaveFailure::TooLarge: reason = TooLargeReason; break;
    case SaveFailure::OldTableUnreadable: reason = OldTableUnreadableReason; break;
    case SaveFailure::Locked: reason = LockedReason; break;
    case SaveFailure::LockFailed: reason = LockFailedReason; break;
    case SaveFailure::MayHoldNew: reason = MayHoldNewReason; break;
    case SaveFailure::None:
    case SaveFailure::WriteError: break;
    }
    platform::App()->MessageBox(
        QString::fromUtf8(NotSavedWarning).arg(QString::fromUtf8(LevelCaption(level)), QString::fromUtf8(reason)),
        platform::MessageButtons::Ok, QMessageBox::Warning);
}

const char* LevelCaption(int level) {
    switch (level) {
    case 0: return EasyCaption;
    case 2: return HardCaption;
    default: return NormalCaption;
    }
}

void FillRecordsWindow() {
    for (int r = 0; r < TableSize; ++r) {
        const ScoreRecord& entry = ScoreTable[r];
        SetText(ScoresForm->*Rows[r].name, ShownName(entry), NameRoom);
        SetNumber(ScoresForm->*Rows[r].points, entry.Points, NumberRoom);
        SetNumber(ScoresForm->*Rows[r].lines, entry.Lines, NumberRoom);
        SetNumber(ScoresForm->*Rows[r].blocks, entry.Blocks, BlocksRoom);
    }
}

void ShowRecordsTable() {
    if (ScoresForm->isVisible()) {
        ScoresForm->raise();
        ScoresForm->activateWindow();
        return;
    }
    platform::App()->ExecModal(*ScoresForm);
}

void ShowRecordsWithoutWaiting() {
    if (ScoresForm->isVisible()) {
        FillRecordsWindow();
        ScoresForm->raise();
        ScoresForm->activateWindow();
        return;
    }
    platform::App()->ShowWithoutWaiting(*ScoresForm);
}

}  // namespace records

TScoresForm::TScoresForm() {
    setupUi(this);
    // One font and one palette per kind of label, shared by all that look alike.
    const QFont rowFont = platform::DesignFont(11);
    const QPalette rowColours[] = {platform::OnBlack(QColor(0xff, 0, 0)), platform::OnBlack(QColor(0, 0xff, 0)),
                                   platform::OnBlack(QColor(0, 0xff, 0xff))};
    const QPalette white = platform::OnBlack(Qt::white);
    for (int r = 0; r < records::TableSize; ++r) {
        const QPalette& colours = r < 3 ? rowColours[r] : white;
        const records::RowLabels& row = records::Rows[r];
        for (platform::Label* label : {this->*row.name, this->*row.points, this->*row.lines, this->*row.blocks})
            platform::SetLook(label, rowFont, colours);
    }
    const QFont headingFont = platform::DesignFont(11, true);
    for (platform::Label* label : {Label41, Label42, Label43, Label44}) platform::SetLook(label, headingFont, white);
    const QFont commandFont = platform::DesignFont(13, true);
    for (platform::Label* label : {EasyLevel, NormalLevel, HardLevel, Clear})
        platform::SetLook(label, commandFont, white);
    platform::SetLook(Level, platform::DesignFont(16, true, true), white);
    connect(EasyLevel, &platform::Label::clicked, this, [this] { EasyLevelClick(EasyLevel); });
    connect(NormalLevel, &platform::Label::clicked, this, [this] { NormalLevelClick(NormalLevel); });
    connect(HardLevel, &platform::Label::clicked, this, [this] { HardLevelClick(HardLevel); });
    connect(Clear, &platform::Label::clicked, this, [this] { ClearClick(Clear); });
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    platform::PrepareModalWindow(this);
    setFixedSize(size());
    // Centred once; afterwards it reopens wherever the player left it.
    platform::Application::CentreOnScreen(this);
    records::TableLevel = 1;
}

void TScoresForm::FormShow(QObject*) {
    game::CurrentHost().PlayCue(game::SoundCue::RecordsShown);
    records::LoadScoreTable();
    records::FillRecordsWindow();
}

void TScoresForm::EasyLevelClick(QObject*) { records::ChooseLevel(0); }
void TScoresForm::NormalLevelClick(QObject*) { records::ChooseLevel(1); }
void TScoresForm::HardLevelClick(QObject*) { records::ChooseLevel(2); }

void TScoresForm::ClearClick(QObject*) {
    if (platform::App()->MessageBox(QString::fromUtf8(records::ClearQuestion), platform::MessageButtons::YesNo) ==
        platform::MessageAnswer::No)
        return;
    const records::SaveResult saved = records::ResetScoreTable();
    // The rows show what the file holds, cleared or not.
    if (!saved) records::LoadScoreTable();
    records::FillRecordsWindow();
    if (!saved) records::TellNotSaved(records::TableLevel, saved);
}

void TScoresForm::showEvent(QShowEvent* event) {
    // The fixed labels take their text's size at the first showing, not at start-up, where the
    // hidden window would only make the game start later; the rows size themselves as filled.
    if (!labelsSized_) {
        for (platform::Label* label : {Label41, Label42, Label43, Label44, EasyLevel, NormalLevel, HardLevel, Clear})
            label->adjustSize();
        labelsSized_ = true;
    }
    // A window manager restoring or uncovering the window is not a new showing.
    if (!event->spontaneous()) FormShow(this);
    QDialog::showEvent(event);
}

void TScoresForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        event->ignore();
}
