// recording_host.h: a host for the rules that logs every call in order and answers from a script.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/host.h"

namespace rules_testing {

class RecordingHost final : public game::Host {
public:
    // Every call, in order. Repaints carry the state they would show, so a test sees what was on screen.
    std::vector<std::string> log;
    std::deque<bool> yesNoAnswers;   // an empty script answers Yes and records a complaint
    std::deque<bool> recordAnswers;  // an empty script answers "not entered"
    int unscriptedQuestions = 0;

    void PaintWell() override;
    void PaintPiece() override;
    void ErasePiece() override;
    void PaintPreview() override;
    void PaintPoints() override;
    void PaintLines() override;
    void PaintBlocks() override;
    bool AskYesNo(const char* text) override;
    void ShowNotice(const char* text) override;
    void TickDifficulty(game::Difficulty d) override;
    void PlayCue(game::SoundCue cue) override;
    bool TryEnterRecord(const game::GameResult& result) override;

    // Only the entries whose name (first word) is one of these.
    std::vector<std::string> Only(std::initializer_list<const char*> names) const;
    std::vector<std::string> Take();  // the log so far, which is then cleared
};

// Zeroes the whole game state, installs host and begins a session with this seed and difficulty.
void ResetRules(RecordingHost& host, unsigned seed = 0, game::Difficulty difficulty = game::Difficulty::Normal);

// Fills the well from text: the rows given are its bottom rows, '.' empty, '#' colour 1, '1'..'9' that colour.
void SetWell(std::initializer_list<const char*> bottomRows);
// The well as text, all 20 rows, '.' for 0 and the colour digit otherwise.
std::vector<std::string> WellText();
// Makes CurrentPiece the shape drawn in text ('#' occupied), colour 1, with its box at (x, y).
void SetPiece(int x, int y, std::initializer_list<const char*> rows);
// CurrentPiece's box as text rows.
std::vector<std::string> PieceText();
// Occupied cells of a shape matrix within its width x height corner.
int CountCells(const int (&shape)[6][6], int width, int height);

}  // namespace rules_testing
