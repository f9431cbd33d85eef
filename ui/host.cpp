// host.cpp: the window side of every operation the rules ask for, always on MainForm.
#include "ui/host.h"

#include <QString>

#include "ui/main.h"
#include "ui/shell.h"

namespace ui {

namespace {

// Passes each request of the rules on to the main window, its board, the sound code or the shell
// commands, and hands answers back. It holds no state and reads MainForm at each call, so requests
// may come only while the window exists.
class MainFormHost final : public game::Host {
public:
    void PaintWell() override { MainForm->Board().PaintWell(); }
    void PaintPiece() override { MainForm->Board().PaintPiece(); }
    void ErasePiece() override { MainForm->Board().ErasePiece(); }
    void PaintPreview() override { MainForm->Board().PaintPreview(); }
    void PaintPoints() override { MainForm->Board().PaintPoints(); }
    void PaintLines() override { MainForm->Board().PaintLines(); }
    void PaintBlocks() override { MainForm->Board().PaintBlocks(); }
    bool AskYesNo(const char* text) override { return MainForm->AskYesNo(QString::fromUtf8(text)); }
    void ShowNotice(const char* text) override { MainForm->ShowNotice(QString::fromUtf8(text)); }
    void TickDifficulty(game::Difficulty d) override { MainForm->TickDifficulty(d); }
    // The leading :: picks the global function; a plain PlayCue would name this method.
    void PlayCue(game::SoundCue cue) override { ::PlayCue(MainForm, cue); }
    bool TryEnterRecord(const game::GameResult& result) override {
        // An unset command is tested before the call and counts as false.
        return Shell().EnterRecord && Shell().EnterRecord(result);
    }
};

MainFormHost host;

}  // namespace

// The same object each time; the caller does not own it.
game::Host& WindowHost() { return host; }

}  // namespace ui
