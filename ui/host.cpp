// host.cpp: the window side of every operation the rules ask for, always on MainForm.
#include "ui/host.h"

#include <QString>

#include "ui/board.h"
#include "ui/main.h"
#include "ui/shell.h"

namespace ui {

namespace {

class MainFormHost final : public game::Host {
public:
    void PaintWell() override { ui::PaintWell(MainForm); }
    void PaintPiece() override { ui::PaintPiece(MainForm); }
    void ErasePiece() override { ui::ErasePiece(MainForm); }
    void PaintPreview() override { ui::PaintPreview(MainForm); }
    void PaintPoints() override { ui::PaintPoints(MainForm); }
    void PaintLines() override { ui::PaintLines(MainForm); }
    void PaintBlocks() override { ui::PaintBlocks(MainForm); }
    bool AskYesNo(const char* text) override { return MainForm->AskYesNo(QString::fromUtf8(text)); }
    void ShowNotice(const char* text) override { MainForm->ShowNotice(QString::fromUtf8(text)); }
    void TickDifficulty(game::Difficulty d) override { MainForm->TickDifficulty(d); }
    void PlayCue(game::SoundCue cue) override { ::PlayCue(MainForm, cue); }
    bool TryEnterRecord(const game::GameResult& result) override {
        return Shell().EnterRecord && Shell().EnterRecord(result);
    }
};

MainFormHost host;

}  // namespace

game::Host& WindowHost() { return host; }

}  // namespace ui
