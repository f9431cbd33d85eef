// newgame_test.cpp: dealing games and switching the difficulty.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules.h"
#include "tests/support/recording_host.h"

using namespace game;
using namespace rules_testing;
using Log = std::vector<std::string>;

namespace {

// The log entry a question leaves: the name of the call, then its text. Comparing whole entries
// therefore checks the wording too.
const std::string Question = std::string("AskYesNo ") + AbandonQuestion;

// Everything a No must leave alone.
struct Snapshot {
    CellColour well[WellColumns][WellRows];
    CurrentPieceState current;
    NextPieceState next;
    GameStateValues state;
    // The generator's state belongs here as well: a refused deal that had already grown a piece
    // would otherwise change later pieces unnoticed.
    std::uint64_t random;

    static Snapshot Take() {
        Snapshot s;
        std::memcpy(s.well, Well, sizeof Well);
        s.current = CurrentPiece;
        s.next = NextPiece;
        s.state = GameState;
        s.random = RandomState();
        return s;
    }
    bool operator==(const Snapshot& o) const {
        return std::memcmp(well, o.well, sizeof well) == 0 && std::memcmp(&current, &o.current, sizeof current) == 0 &&
               std::memcmp(&next, &o.next, sizeof next) == 0 && std::memcmp(&state, &o.state, sizeof state) == 0 &&
               random == o.random;
    }
};

class NewGame : public ::testing::Test {
protected:
    // Seed 0 at Normal gives a known run: first a 3x2 piece of colour 1, then a 3x3 piece of
    // colour 3.
    void SetUp() override { ResetRules(host, 0, Difficulty::Normal); }
    RecordingHost host;
};

}  // namespace

TEST_F(NewGame, FirstGameIsDealtWithoutAQuestionInOrder) {
    StartNewGame();
    // The well is painted before the piece that lies on it. A piece of width 3 spawns in column 5,
    // hence 5,0.
    EXPECT_EQ(host.Take(), (Log{"PaintWell", "PaintPiece 5,0 3x2", "PaintPreview", "PaintPoints 0", "PaintLines 0",
                                "PaintBlocks 0"}));
    EXPECT_TRUE(GameState.Running);
    EXPECT_EQ(CurrentPiece.colour, 1);
    EXPECT_EQ(NextPiece.width, 3) << "the preview holds the piece after the first";
    EXPECT_EQ(NextPiece.height, 3);
    EXPECT_EQ(NextPiece.colour, 3);
}

TEST_F(NewGame, ClearsTheLastGame) {
    StartNewGame();
    Well[0][19] = 5;
    GameState.Points = 77, GameState.Lines = 3, GameState.Blocks = 40;
    GameState.Running = false;  // as after a game over
    StartNewGame();
    EXPECT_EQ(host.Only({"AskYesNo"}), Log{}) << "no question after a game over";
    EXPECT_EQ(Well[0][19], 0);
    // Reading with Only leaves the log in place, so it still holds both deals and each counter
    // appears twice.
    EXPECT_EQ(
        host.Only({"PaintPoints", "PaintLines", "PaintBlocks"}),
        (Log{"PaintPoints 0", "PaintLines 0", "PaintBlocks 0", "PaintPoints 0", "PaintLines 0", "PaintBlocks 0"}));
}

TEST_F(NewGame, NoKeepsTheRunningGame) {
    StartNewGame();
    // Moves the piece off its spawn position, so a deal or promotion carried out despite the No
    // would show in the snapshot.
    HandleGameKey(KeyLeft);
    host.Take();
    const Snapshot before = Snapshot::Take();
    // One answer for each of the two calls below. The expected log has no TickDifficulty, so a
    // refused change must not move the tick either.
    host.yesNoAnswers = {false, false};
    StartNewGame();
    SetDifficulty(Difficulty::Hard);
    EXPECT_EQ(host.Take(), (Log{Question, Question}));
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(NewGame, YesDealsANewGame) {
    StartNewGame();
    host.Take();
    host.yesNoAnswers = {true};
    StartNewGame();
    const Log log = host.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), Question);
    EXPECT_EQ(log[1], "PaintWell");
}

TEST_F(NewGame, SetDifficultyAsksOnceTicksAndDealsPiecesOfTheNewSize) {
    StartNewGame();
    host.Take();
    // A single answer is scripted; a second question would be counted in unscriptedQuestions. The
    // tick comes before the deal, and the new PieceSize must be set by then, because the dealt
    // piece already has six cells.
    host.yesNoAnswers = {true};
    SetDifficulty(Difficulty::Hard);
    const Log log = host.Take();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], Question);
    EXPECT_EQ(log[1], "TickDifficulty Hard");
    EXPECT_EQ(log[2], "PaintWell");
    EXPECT_EQ(host.unscriptedQuestions, 0) << "the new game must not ask again";
    EXPECT_EQ(GameState.PieceSize, 6);
    EXPECT_TRUE(GameState.Running);
    EXPECT_EQ(CountCells(CurrentPiece.shape, CurrentPiece.width, CurrentPiece.height), 6);

    GameState.Running = false;
    SetDifficulty(Difficulty::Easy);
    EXPECT_EQ(host.Only({"AskYesNo", "TickDifficulty"}), Log{"TickDifficulty Easy"}) << "no question after the end";
    EXPECT_EQ(GameState.PieceSize, 4);
}

TEST_F(NewGame, SecondGameContinuesThePieceSequence) {
    StartNewGame();
    GameState.Running = false;
    StartNewGame();
    const NextPieceState previewOfSecondGame = NextPiece;
    const std::uint64_t afterSecondDeal = RandomState();

    // The second deal grows the run's third and fourth pieces, not the first two again.
    ResetRules(host, 0, Difficulty::Normal);
    // Each deal grows two pieces, one to play and one for the preview, so the second game's
    // preview is the fourth piece of the run. Dealing must not reseed the generator.
    for (int i = 0; i < 4; ++i) GeneratePiece();
    EXPECT_EQ(std::memcmp(&previewOfSecondGame, &NextPiece, sizeof NextPiece), 0);
    EXPECT_EQ(RandomState(), afterSecondDeal);
}
