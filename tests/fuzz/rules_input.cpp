// rules_input.cpp: the rules driven by arbitrary bytes. The host keeps what the window would
// show, so that after every command the screen can be compared with the state it stands for.
#include "tests/fuzz/rules_input.h"

#include <cstring>

#include "game/rules.h"

namespace fuzz_testing {

namespace {

using namespace game;

// Plays a byte stream as a session of the rules: keys, new games and difficulty choices, with the
// same stream supplying the answers to questions. PlayRulesInput resets the rules' globals,
// installs ScreenHost and deals a first game; then for each command it takes a Snapshot, clears
// the host's per-command counts, runs the command and checks it. CheckKey and CheckNewGame compare
// the state with the snapshot and the host's counts, and CheckState tests what must hold after
// every command, including that the host's picture matches the globals. The first text returned by
// a check ends the run.
class Stream {
public:
    Stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Next() { return Empty() ? 0 : data_[at_++]; }
    // Takes a byte from the stream that also holds the commands and reads its low bit, so an
    // answer shifts which byte becomes the next command.
    bool Answer(bool whenEmpty) { return Empty() ? whenEmpty : (Next() & 1) != 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool Inside(int x, int y) { return x >= 0 && x < WellColumns && y >= 0 && y < WellRows; }
bool BoxSizeValid(int width, int height) {
    return width >= 1 && width <= FrameSize && height >= 1 && height <= FrameSize;
}

// The window as the rules' requests left it, and what else the rules asked during one command.
class ScreenHost final : public Host {
public:
    CellColour board[WellColumns][WellRows];
    CellColour preview[FrameSize][FrameSize];
    int points, lines, blocks;
    Difficulty ticked;
    int questions, notices, ticks, recordAsks, cueCount;
    SoundCue cues[4];
    bool answeredYes, entered;
    const char* fault;  // the first request that broke its contract

    void Start(Stream& input) {
        std::memset(board, 0, sizeof board);
        std::memset(preview, 0, sizeof preview);
        points = lines = blocks = 0;
        ticked = Difficulty::Normal;  // the menu's initial state
        fault = nullptr;
        input_ = &input;
        StartCommand();
    }
    // Clears only what is counted per command. The picture, the ticked item and a recorded fault
    // carry over, so a repaint the rules leave out shows up as a mismatch after the command.
    void StartCommand() {
        questions = notices = ticks = recordAsks = cueCount = repaints_ = 0;
        answeredYes = entered = false;
    }
    int Calls() const { return questions + notices + ticks + recordAsks + cueCount + repaints_; }

    void PaintWell() override {
        ++repaints_;
        // The copy wipes the running piece from the board too, so CheckState passes only if
        // PaintPiece follows during a game.
        std::memcpy(board, Well, sizeof board);
    }
    void PaintPiece() override { CoverPiece(true); }
    void ErasePiece() override { CoverPiece(false); }
    void PaintPreview() override {
        ++repaints_;
        for (int i = 0; i < FrameSize; ++i)
            for (int j = 0; j < FrameSize; ++j) preview[i][j] = NextPiece.frame[i][j] * NextPiece.colour;
    }
    void PaintPoints() override {
        ++repaints_;
        // Copied only on request: a counter that changes without this call stays old here and
        // CheckState reports it.
        points = GameState.Points;
    }
    void PaintLines() override {
        ++repaints_;
        lines = GameState.Lines;
    }
    void PaintBlocks() override {
        ++repaints_;
        blocks = GameState.Blocks;
    }

    bool AskYesNo(const char* text) override {
        ++questions;
        if (std::strcmp(text, AbandonQuestion) != 0) Fault("a question other than the abandon question");
        if (!GameState.Running) Fault("a question with no game to abandon");
        answeredYes = input_->Answer(true);
        return answeredYes;
    }
    void ShowNotice(const char* text) override {
        ++notices;
        if (std::strcmp(text, GameOverNotice) != 0) Fault("a notice other than the game-over notice");
        if (GameState.Running) Fault("the game-over notice during a game");
    }
    void TickDifficulty(Difficulty d) override {
        ++ticks;
        ticked = d;
    }
    void PlayCue(SoundCue cue) override {
        if (cueCount == 4) return Fault("more than four cues for one command");
        cues[cueCount++] = cue;
    }
    bool TryEnterRecord(const GameResult& result) override {
        ++recordAsks;
        if (GameState.Running) Fault("the records asked during a game");
        // The result is compared with the live counters, so the rules must ask before they reset
        // them.
        if (PieceSizeOf(result.Difficulty) != GameState.PieceSize || result.Points != GameState.Points ||
            result.Lines != GameState.Lines || result.Blocks != GameState.Blocks)
            Fault("the result handed to the records is not the game's");
        entered = input_->Answer(false);
        return entered;
    }

private:
    void Fault(const char* what) {
        if (!fault) fault = what;
    }
    // Works from CurrentPiece as it stands at the call, so a piece has to be erased before it
    // moves or turns and painted again afterwards; erased late, its old cells would stay on the
    // board.
    void CoverPiece(bool paint) {
        ++repaints_;
        const CurrentPieceState& p = CurrentPiece;
        if (!BoxSizeValid(p.width, p.height)) return Fault("a repaint of a piece with a broken box");
        for (int i = 0; i < p.width; ++i)
            for (int j = 0; j < p.height; ++j) {
                if (p.shape[i][j] == 0) continue;
                const int x = p.x + i, y = p.y + j;
                if (!Inside(x, y)) return Fault("a repaint of the piece outside the well");
                // Erasing writes 0 to the board, which would hide a settled cell that the well
                // still holds. An erase therefore has to come before the piece's cells are written
                // into the well.
                if (!paint && Well[x][y] != 0) Fault("the piece erased over a settled cell");
                board[x][y] = paint ? p.colour : 0;
            }
    }

    Stream* input_ = nullptr;
    int repaints_ = 0;
};

// The whole state, to tell whether a command changed anything.
struct Snapshot {
    CellColour well[WellColumns][WellRows];
    CurrentPieceState current;
    NextPieceState next;
    int pieceSize, points, lines, blocks;
    bool running;
    // Compared too, so that an ignored key or a No that draws a random number counts as a change.
    std::uint64_t random;

    void Take() {
        std::memcpy(well, Well, sizeof well);
        current = CurrentPiece;
        next = NextPiece;
        pieceSize = GameState.PieceSize;
        points = GameState.Points;
        lines = GameState.Lines;
        blocks = GameState.Blocks;
        running = GameState.Running;
        random = RandomState();
    }
    bool WellSame() const { return std::memcmp(well, Well, sizeof well) == 0; }
    bool CountersSame() const {
        return pieceSize == GameState.PieceSize && points == GameState.Points && lines == GameState.Lines &&
               blocks == GameState.Blocks && running == GameState.Running;
    }
    // Both piece types hold only ints, so their bytes compare.
    bool AllSame() const {
        return WellSame() && CountersSame() && std::memcmp(&current, &CurrentPiece, sizeof current) == 0 &&
               std::memcmp(&next, &NextPiece, sizeof next) == 0 && random == RandomState();
    }
};

// The box is tight when its first and last column and row each hold an occupied cell.
bool TightBox(const PieceShape& shape, int left, int top, int width, int height) {
    bool firstColumn = false, lastColumn = false, firstRow = false, lastRow = false;
    for (int k = 0; k < height; ++k) {
        // In a box 3 wide at left 1 this looks at columns 1 and 3; with width 1 both flags read
        // the same column.
        firstColumn |= shape[left][top + k] != 0;
        lastColumn |= shape[left + width - 1][top + k] != 0;
    }
    for (int k = 0; k < width; ++k) {
        firstRow |= shape[left + k][top] != 0;
        lastRow |= shape[left + k][top + height - 1] != 0;
    }
    return firstColumn && lastColumn && firstRow && lastRow;
}

const char* CheckCurrentPiece() {
    const CurrentPieceState& p = CurrentPiece;
    // Comes first because the loops below use the box as their bounds.
    if (!BoxSizeValid(p.width, p.height)) return "the current piece's box is not 1 to 6 by 1 to 6";
    if (p.colour < 1 || p.colour > 9) return "the current piece's colour is not 1 to 9";
    int cells = 0;
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j) {
            if (p.shape[i][j] != 0 && p.shape[i][j] != 1) return "a current piece cell is not 0 or 1";
            cells += p.shape[i][j];
        }
    if (cells != GameState.PieceSize) return "the current piece does not have PieceSize cells";
    if (!TightBox(p.shape, 0, 0, p.width, p.height)) return "the current piece's box is not tight";
    return nullptr;
}

const char* CheckNextPiece() {
    const NextPieceState& n = NextPiece;
    if (!BoxSizeValid(n.width, n.height)) return "the next piece's box is not 1 to 6 by 1 to 6";
    if (n.colour < 1 || n.colour > 9) return "the next piece's colour is not 1 to 9";
    // Integer division puts the odd spare cell on the right or bottom: a piece 3 wide in a frame
    // of 6 has offX 1 and fills columns 1 to 3, leaving one free column before it and two after.
    if (n.offX != (FrameSize - n.width) / 2 || n.offY != (FrameSize - n.height) / 2)
        return "the next piece is not centred in its frame";
    int cells = 0;
    for (int i = 0; i < FrameSize; ++i)
        for (int j = 0; j < FrameSize; ++j) {
            const int cell = n.frame[i][j];
            if (cell != 0 && cell != 1) return "a next piece cell is not 0 or 1";
            const bool inBox = i >= n.offX && i < n.offX + n.width && j >= n.offY && j < n.offY + n.height;
            if (cell && !inBox) return "the next piece has a cell outside its box";
            cells += cell;
        }
    if (cells != GameState.PieceSize) return "the next piece does not have PieceSize cells";
    if (!TightBox(n.frame, n.offX, n.offY, n.width, n.height)) return "the next piece's box is not tight";
    return nullptr;
}

// The current piece is the next piece of before, promoted to its spawn position.
bool PromotedFrom(const NextPieceState& next) {
    const CurrentPieceState& p = CurrentPiece;
    if (p.width != next.width || p.height != next.height || p.colour != next.colour) return false;
    if (p.x != SpawnColumn(next.width) || p.y != 0) return false;
    // The shape starts at its own corner while the frame holds it at its offsets, hence the
    // shifted comparison below.
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            if (p.shape[i][j] != next.frame[next.offX + i][next.offY + j]) return false;
    return true;
}

// The current piece's cells all inside the well on empty cells with its box at (x, y): worked out
// here rather than by PieceFits, which is under test.
bool PieceStandsFree(int x, int y) {
    // Inside is tested first so that Well is never indexed outside its bounds.
    const CurrentPieceState& p = CurrentPiece;
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            if (p.shape[i][j] && (!Inside(x + i, y + j) || Well[x + i][y + j] != 0)) return false;
    return true;
}

// What holds after every command, whatever it was.
const char* CheckState(const ScreenHost& host) {
    if (host.fault) return host.fault;
    const int size = GameState.PieceSize;
    if (size < 4 || size > 6) return "PieceSize is not 4, 5 or 6";
    if (PieceSizeOf(host.ticked) != size) return "the ticked difficulty is not the one of PieceSize";
    int settled = 0;
    for (int x = 0; x < WellColumns; ++x)
        for (int y = 0; y < WellRows; ++y) {
            if (Well[x][y] < 0 || Well[x][y] > 9) return "a well cell is not 0 to 9";
            settled += Well[x][y] != 0;
        }
    if (const char* broken = CheckCurrentPiece()) return broken;
    if (const char* broken = CheckNextPiece()) return broken;
    if (GameState.Running && !PieceStandsFree(CurrentPiece.x, CurrentPiece.y)) return "the running piece does not fit";
    if (GameState.Blocks % size != 0) return "Blocks is not a multiple of PieceSize";
    // Each placement adds PieceSize cells and each removed row takes away WellColumns, so five
    // pieces of 4 and one removed row leave 20 less WellColumns. The running piece is not in the
    // well and not yet counted in Blocks.
    if (settled != GameState.Blocks - WellColumns * GameState.Lines)
        return "the settled cells are not the blocks less the removed rows";

    // The screen: the well with the running piece on top, the preview and the three counters.
    CellColour expected[WellColumns][WellRows];
    std::memcpy(expected, Well, sizeof expected);
    // After the end of a game the current piece is not expected on the board, since it did not
    // fit.
    if (GameState.Running) {
        const CurrentPieceState& p = CurrentPiece;
        for (int i = 0; i < p.width; ++i)
            for (int j = 0; j < p.height; ++j)
                if (p.shape[i][j]) expected[p.x + i][p.y + j] = p.colour;
    }
    if (std::memcmp(expected, host.board, sizeof expected) != 0) return "the board on screen is not the state";
    for (int i = 0; i < FrameSize; ++i)
        for (int j = 0; j < FrameSize; ++j)
            if (host.preview[i][j] != NextPiece.frame[i][j] * NextPiece.colour)
                return "the preview on screen is not the next piece";
    if (host.points != GameState.Points || host.lines != GameState.Lines || host.blocks != GameState.Blocks)
        return "a counter on screen is not its value";
    return nullptr;
}

const char* CheckKey(std::uint16_t key, const Snapshot& before, ScreenHost& host) {
    // On a stopped game a key must leave no trace, neither in the state nor as a request to the
    // host.
    if (!before.running) return before.AllSame() && host.Calls() == 0 ? nullptr : "a key acted on a stopped game";
    if (host.questions || host.ticks) return "a key asked a question or changed a tick";
    if (key != KeyEnter) {
        const bool gameKey = key == KeyLeft || key == KeyRight || key == KeyUp || key == KeyDown || key == KeySpace;
        if (!gameKey) return before.AllSame() && host.Calls() == 0 ? nullptr : "a key outside the table acted";
        // The current piece may differ after a move, while the well, the counters and the next
        // piece must not. A blocked move changes nothing and passes too; whether the piece still
        // fits is left to CheckState.
        if (!before.WellSame() || !before.CountersSame()) return "a move changed the well or a counter";
        if (host.cueCount || host.notices || host.recordAsks) return "a move asked for a cue, a notice or a record";
        if (std::memcmp(&before.next, &NextPiece, sizeof before.next) != 0) return "a move changed the next piece";
        return nullptr;
    }

    // From here on the key was Enter, which places the piece. The piece touches only its own rows,
    // so it can complete no more than its height.
    const int rows = GameState.Lines - before.lines;
    if (rows < 0 || rows > before.current.height) return "a placement removed more rows than the piece is high";
    if (GameState.Blocks != before.blocks + before.pieceSize) return "a placement did not add PieceSize blocks";
    // One point for the placement plus 13 times the sum of 1 to rows: 0 rows give 1, 1 gives 14, 2
    // give 40, 3 give 79.
    if (GameState.Points != before.points + 1 + 13 * rows * (rows + 1) / 2) return "a placement scored wrongly";
    SoundCue expected[3];
    int cues = 0;
    // The cues are compared as a sequence, so their order matters. Removed rows replace the
    // settling sound; when the game ends, the game-over cue follows only if the records took no
    // entry, and the settling sound is absent.
    if (rows > 0) expected[cues++] = SoundCue::RowsRemoved;
    if (GameState.Running) {
        if (rows == 0) expected[cues++] = SoundCue::PieceSettled;
        if (host.recordAsks || host.notices) return "the records or a notice during a game";
    } else {
        if (host.recordAsks != 1) return "a game ended without asking the records once";
        if (!host.entered) expected[cues++] = SoundCue::GameOver;
        if (host.notices != (host.entered ? 0 : 1)) return "the game-over notice is wrong for the records' answer";
        // When the game ends, the next piece has been promoted to current but not replaced, so
        // both hold the same piece.
        if (std::memcmp(&before.next, &NextPiece, sizeof before.next) != 0) return "a game ended with a new next piece";
        // Row 0 is the spawn row: the game may end only when the new piece meets a settled cell
        // there or leaves the well.
        if (PieceStandsFree(CurrentPiece.x, 0)) return "a game ended while the new piece fitted";
    }
    if (!PromotedFrom(before.next)) return "the new current piece is not the next piece at its spawn position";
    // The count is compared first, so memcmp reads only cues that were stored; with none expected
    // it compares nothing and gives 0.
    if (host.cueCount != cues ||
        std::memcmp(host.cues, expected, sizeof(SoundCue) * static_cast<std::size_t>(cues)) != 0)
        return "a placement asked for the wrong cues";
    return nullptr;
}

// "Новая игра" and the difficulty items: asked only during a game; No keeps everything.
const char* CheckNewGame(const Snapshot& before, const ScreenHost& host, bool difficulty, Difficulty d) {
    if (host.questions != (before.running ? 1 : 0)) return "a new game asked the wrong number of questions";
    if (before.running && !host.answeredYes) {
        if (!before.AllSame()) return "a No changed the game";
        // The one call is the question itself.
        if (host.Calls() != 1) return "a No was followed by requests";
        return nullptr;
    }
    // Choosing the difficulty already in use must still tick it once.
    if (difficulty && (host.ticks != 1 || host.ticked != d)) return "a difficulty was not ticked";
    if (!difficulty && host.ticks != 0) return "a new game changed a tick";
    if (GameState.PieceSize != (difficulty ? PieceSizeOf(d) : before.pieceSize))
        return "a new game has the wrong PieceSize";
    if (!GameState.Running || GameState.Points || GameState.Lines || GameState.Blocks)
        return "a new game did not start with zero counters";
    if (CurrentPiece.y != 0 || CurrentPiece.x != SpawnColumn(CurrentPiece.width))
        return "a new game's piece is not at its spawn position";
    if (host.cueCount || host.notices || host.recordAsks) return "a new game asked for a cue, a notice or a record";
    return nullptr;
}

std::string Broken(const char* what, long command, const char* name) {
    return std::string(what) + " (command " + std::to_string(command) + ": " + name + ")";
}

}  // namespace

std::string PlayRulesInput(const std::uint8_t* data, std::size_t size) {
    Stream input(data, size);
    static ScreenHost host;  // outlives the call: the rules keep the host installed
    // Must come before any call into the rules, because answers are read through the stream
    // pointer set here.
    host.Start(input);
    // The rules keep their state in globals, so each run clears them; otherwise the same bytes
    // could give a different result after another input.
    std::memset(Well, 0, sizeof Well);
    std::memset(&CurrentPiece, 0, sizeof CurrentPiece);
    std::memset(&NextPiece, 0, sizeof NextPiece);
    GameState = {};
    InstallHost(host);

    // As at start-up: seeded from the clock, Normal, then the create event deals a game.
    std::uint32_t seed = 0;
    for (int k = 0; k < 4; ++k) seed |= static_cast<std::uint32_t>(input.Next()) << (8 * k);
    BeginSession(seed, Difficulty::Normal);
    StartNewGame();
    if (const char* broken = CheckState(host)) return Broken(broken, 0, "the first game");

    static const std::uint16_t gameKeys[] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeySpace, KeyEnter};
    for (long command = 1; !input.Empty(); ++command) {
        Snapshot before;
        before.Take();
        host.StartCommand();
        const std::uint8_t code = input.Next();
        const char* name;
        const char* broken;
        if (code < 0xF0) {
            // Codes 00 to BF pick one of the six game keys by remainder: 05 is KeyEnter, 06 is
            // KeyLeft again.
            std::uint16_t key = gameKeys[code % 6];
            if (code >= 0xC0) {
                // Codes C0 to EF replace it with an arbitrary 16-bit key, low byte first: 34 12 is
                // 0x1234. It may happen to be a game key, which CheckKey allows for.
                key = input.Next();
                key |= static_cast<std::uint16_t>(input.Next() << 8);
            }
            name = "key";
            HandleGameKey(key);
            broken = CheckKey(key, before, host);
        } else if (code < 0xF8) {
            name = "new game";
            StartNewGame();
            broken = CheckNewGame(before, host, false, Difficulty::Normal);
        } else {
            name = "difficulty";
            // F8 to FF fold onto three difficulties: F9 gives 1, FB gives 0 again.
            const auto d = static_cast<Difficulty>((code - 0xF8) % 3);
            SetDifficulty(d);
            broken = CheckNewGame(before, host, true, d);
        }
        // CheckState runs only when the command's own check passed, so the reported rule is the
        // first one found broken.
        if (!broken) broken = CheckState(host);
        if (broken) return Broken(broken, command, name);
    }
    return {};
}

}  // namespace fuzz_testing
