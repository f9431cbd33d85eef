// recording_host.cpp: the log lines of every call the rules make, and the scripted answers.
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/rules.h"

namespace rules_testing {

namespace {

// Starts with a space so that the call's name stays the first word of the log line, as Only
// expects. The values are those at the moment of the call: a piece 3 wide and 2 high at 4,0 gives
// " 4,0 3x2".
std::string PieceAt() {
    const auto& p = game::CurrentPiece;
    return " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
           std::to_string(p.height);
}

const char* DifficultyName(game::Difficulty d) {
    switch (d) {
    case game::Difficulty::Easy: return "Easy";
    case game::Difficulty::Normal: return "Normal";
    case game::Difficulty::Hard: return "Hard";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

}  // namespace

void RecordingHost::PaintWell() { log.push_back("PaintWell"); }
void RecordingHost::PaintPiece() { log.push_back("PaintPiece" + PieceAt()); }
void RecordingHost::ErasePiece() { log.push_back("ErasePiece" + PieceAt()); }
void RecordingHost::PaintPreview() { log.push_back("PaintPreview"); }
void RecordingHost::PaintPoints() { log.push_back("PaintPoints " + std::to_string(game::GameState.Points)); }
void RecordingHost::PaintLines() { log.push_back("PaintLines " + std::to_string(game::GameState.Lines)); }
void RecordingHost::PaintBlocks() { log.push_back("PaintBlocks " + std::to_string(game::GameState.Blocks)); }

// Answers are used up in the order they were scripted. With none left the answer is Yes, and the
// question is counted so that a test can notice it.
bool RecordingHost::AskYesNo(const char* text) {
    log.push_back(std::string("AskYesNo ") + text);
    if (yesNoAnswers.empty()) {
        ++unscriptedQuestions;
        return true;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

void RecordingHost::ShowNotice(const char* text) { log.push_back(std::string("ShowNotice ") + text); }
void RecordingHost::TickDifficulty(game::Difficulty d) {
    log.push_back(std::string("TickDifficulty ") + DifficultyName(d));
}
void RecordingHost::PlayCue(game::SoundCue cue) { log.push_back("PlayCue " + std::to_string(static_cast<int>(cue))); }

// The result's figures come from the argument but running from the global state, so the log shows
// whether the game was still marked as running at the time of the call. Without a scripted answer
// no record is entered, and nothing is counted.
bool RecordingHost::TryEnterRecord(const game::GameResult& result) {
    log.push_back(std::string("TryEnterRecord running=") + (game::GameState.Running ? "1" : "0") + " " +
                  DifficultyName(result.Difficulty) + " points=" + std::to_string(result.Points) +
                  " lines=" + std::to_string(result.Lines) + " blocks=" + std::to_string(result.Blocks));
    if (recordAnswers.empty()) return false;
    const bool answer = recordAnswers.front();
    recordAnswers.pop_front();
    return answer;
}

// Compares the whole first word, so "Paint" does not match "PaintWell". Entries keep their log
// order; a name listed twice would return its entries twice.
std::vector<std::string> RecordingHost::Only(std::initializer_list<const char*> names) const {
    std::vector<std::string> kept;
    for (const std::string& entry : log) {
        // An entry without a space gives npos, and substr then returns all of it.
        const std::string name = entry.substr(0, entry.find(' '));
        for (const char* wanted : names)
            if (name == wanted) kept.push_back(entry);
    }
    return kept;
}

// The swap empties the log, so the next Take returns only the calls made since this one.
std::vector<std::string> RecordingHost::Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
}

// The host goes in before the session begins, so calls made by BeginSession reach it. Its log and
// scripted answers are not cleared here.
void ResetRules(RecordingHost& host, unsigned seed, game::Difficulty difficulty) {
    std::memset(game::Well, 0, sizeof game::Well);
    std::memset(&game::CurrentPiece, 0, sizeof game::CurrentPiece);
    std::memset(&game::NextPiece, 0, sizeof game::NextPiece);
    game::GameState = {};
    game::InstallHost(host);
    game::BeginSession(seed, difficulty);
}

// Rows are aligned to the floor: of two rows, the first lands at WellRows - 2 and the last at
// WellRows - 1. Pass no more than WellRows of them. A row of the wrong width fails the test and
// ends this function, but not its caller.
void SetWell(std::initializer_list<const char*> bottomRows) {
    game::ClearWell();
    int y = game::WellRows - static_cast<int>(bottomRows.size());
    for (const char* row : bottomRows) {
        ASSERT_EQ(std::strlen(row), static_cast<size_t>(game::WellColumns)) << row;
        for (int x = 0; x < game::WellColumns; ++x) {
            const char c = row[x];
            // The well is indexed column first. A digit sets that cell value, so '7' stores 7, and
            // '#' is short for 1.
            game::Well[x][y] = c == '.' ? 0 : c == '#' ? 1 : c - '0';
        }
        ++y;
    }
}

// Lists the full height from the top, with cell values as digits: a '#' given to SetWell comes
// back as '1'.
std::vector<std::string> WellText() {
    std::vector<std::string> rows;
    for (int y = 0; y < game::WellRows; ++y) {
        std::string row;
        for (int x = 0; x < game::WellColumns; ++x)
            row += game::Well[x][y] == 0 ? '.' : static_cast<char>('0' + game::Well[x][y]);
        rows.push_back(row);
    }
    return rows;
}

// Needs at least one row, since the first sets the width, and no later row may be shorter. The
// position is not checked against the well.
void SetPiece(int x, int y, std::initializer_list<const char*> rows) {
    auto& p = game::CurrentPiece;
    // Clears the cells outside the new box too, which the loops below do not reach.
    std::memset(p.shape, 0, sizeof p.shape);
    p.height = static_cast<int>(rows.size());
    p.width = static_cast<int>(std::strlen(*rows.begin()));
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; i < p.width; ++i) p.shape[i][j] = row[i] == '#' ? 1 : 0;
        ++j;
    }
    p.colour = 1;
    p.x = x;
    p.y = y;
}

std::vector<std::string> PieceText() {
    const auto& p = game::CurrentPiece;
    std::vector<std::string> rows;
    for (int j = 0; j < p.height; ++j) {
        std::string row;
        for (int i = 0; i < p.width; ++i) row += p.shape[i][j] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Cells outside width and height are ignored, and a cell counts once whatever its value.
int CountCells(const int (&shape)[6][6], int width, int height) {
    int n = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) n += shape[i][j] != 0;
    return n;
}

}  // namespace rules_testing
