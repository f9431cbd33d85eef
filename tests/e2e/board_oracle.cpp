// board_oracle.cpp: what the board should show, from the rules, and what a window grab does show.
//
//   board_oracle replay SEED STEP...   the board after each step of a game dealt from SEED at Normal
//   board_oracle read IMAGES BOARD     the board in BOARD, 420 x 420 raw RGB, read square by square
//   board_oracle plan SEED PIECES      a key plan that clears one row and later four at once
//
// A step is a string of actions: L R U D (arrows), S (Space), E (Enter), N (new game, answered Yes),
// 4 5 6 (Easy, Normal, Hard from the menu, answered Yes). Both "replay" and "read" print the board as
// text in one form, so that a shell script can compare them line by line. IMAGES holds the nine block
// images and then the ten digit images, 20 x 20 raw RGB each, in the order of their names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/rules.h"
#include "tests/support/null_host.h"

namespace {

using namespace game;

constexpr int Square = 20;
constexpr int BoardSide = 420;

class OracleHost final : public rules_testing::NullHost {};

// Settled cells and, while a game runs, the current piece: what PaintWell and PaintPiece left.
std::string ExpectedBoard() {
    char cells[WellColumns][WellRows];
    for (int x = 0; x < WellColumns; ++x)
        for (int y = 0; y < WellRows; ++y) cells[x][y] = Well[x][y] ? char('0' + Well[x][y]) : '.';
    if (GameState.Running)
        for (int i = 0; i < CurrentPiece.width; ++i)
            for (int j = 0; j < CurrentPiece.height; ++j)
                if (CurrentPiece.shape[i][j])
                    cells[CurrentPiece.x + i][CurrentPiece.y + j] = char('0' + CurrentPiece.colour);

    std::string text = "well\n";
    for (int y = 0; y < WellRows; ++y) {
        for (int x = 0; x < WellColumns; ++x) text += cells[x][y];
        text += '\n';
    }
    text += "preview\n";
    for (int j = 0; j < FrameSize; ++j) {
        for (int i = 0; i < FrameSize; ++i) text += NextPiece.frame[i][j] ? char('0' + NextPiece.colour) : '.';
        text += '\n';
    }
    const int counters[] = {GameState.Points, GameState.Lines, GameState.Blocks};
    const char* names[] = {"points", "lines", "blocks"};
    for (int c = 0; c < 3; ++c) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%06ld", static_cast<long>(counters[c]));
        text += std::string(names[c]) + ' ' + std::string(digits).substr(0, 6) + '\n';
    }
    return text;
}

void Act(char action) {
    switch (action) {
    case 'L': HandleGameKey(KeyLeft); break;
    case 'R': HandleGameKey(KeyRight); break;
    case 'U': HandleGameKey(KeyUp); break;
    case 'D': HandleGameKey(KeyDown); break;
    case 'S': HandleGameKey(KeySpace); break;
    case 'E': HandleGameKey(KeyEnter); break;
    case 'N': StartNewGame(); break;
    case '4': SetDifficulty(Difficulty::Easy); break;
    case '5': SetDifficulty(Difficulty::Normal); break;
    case '6': SetDifficulty(Difficulty::Hard); break;
    default: std::fprintf(stderr, "unknown action %c\n", action); std::exit(2);
    }
}

// The program's start-up, as far as the rules see it.
void Deal(std::uint32_t seed) {
    static OracleHost host;
    InstallHost(host);
    BeginSession(seed, Difficulty::Normal);
    StartNewGame();
}

int Replay(std::uint32_t seed, int steps, char** step) {
    Deal(seed);
    std::fputs(ExpectedBoard().c_str(), stdout);
    for (int s = 0; s < steps; ++s) {
        for (const char* a = step[s]; *a; ++a) Act(*a);
        std::fputs(ExpectedBoard().c_str(), stdout);
    }
    return 0;
}

using Pixels = std::vector<unsigned char>;

Pixels ReadFile(const char* path, std::size_t size) {
    Pixels bytes(size);
    FILE* file = std::fopen(path, "rb");
    if (!file || std::fread(bytes.data(), 1, size, file) != size) {
        std::fprintf(stderr, "%s: cannot read %zu bytes\n", path, size);
        std::exit(2);
    }
    std::fclose(file);
    return bytes;
}

// Index of the image that the 20 x 20 square at (px, py) shows exactly, -1 for black, -2 for neither.
int ImageAt(const Pixels& board, int px, int py, const Pixels& images, int first, int count) {
    const std::size_t imageBytes = Square * Square * 3;
    for (int k = -1; k < count; ++k) {
        bool same = true;
        for (int y = 0; y < Square && same; ++y) {
            const unsigned char* row = &board[((py + y) * BoardSide + px) * 3];
            if (k < 0) {
                for (int b = 0; b < Square * 3; ++b) same = same && row[b] == 0;
            } else {
                same = std::memcmp(row, &images[(first + k) * imageBytes + y * Square * 3], Square * 3) == 0;
            }
        }
        if (same) return k;
    }
    return -2;
}

int Read(const char* imagesPath, const char* boardPath) {
    const Pixels images = ReadFile(imagesPath, 19 * Square * Square * 3);
    const Pixels board = ReadFile(boardPath, BoardSide * BoardSide * 3);
    auto cell = [&](int px, int py) {
        const int k = ImageAt(board, px, py, images, 0, 9);
        return k == -1 ? '.' : k >= 0 ? char('1' + k) : '?';
    };
    std::string text = "well\n";
    for (int y = 0; y < WellRows; ++y) {
        for (int x = 0; x < WellColumns; ++x) text += cell(10 + Square * x, 10 + Square * y);
        text += '\n';
    }
    text += "preview\n";
    for (int j = 0; j < FrameSize; ++j) {
        for (int i = 0; i < FrameSize; ++i) text += cell(285 + Square * i, 180 + Square * j);
        text += '\n';
    }
    const char* names[] = {"points", "lines", "blocks"};
    for (int c = 0; c < 3; ++c) {
        text += std::string(names[c]) + ' ';
        for (int k = 0; k < 6; ++k) {
            const int d = ImageAt(board, 285 + Square * k, 30 + 50 * c, images, 9, 10);
            text += d >= 0 ? char('0' + d) : '?';
        }
        text += '\n';
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

// Plan search: each piece goes down two rows, turns, goes sideways and then down as far as it fits.
// Before the first clear a placement may clear one row only; after it, four at once or none, with the
// rightmost column kept free as the shaft for the piece that clears the four.
struct Candidate {
    std::string keys;
    int score = -1000000;
};

int Score(int cleared, bool firstDone, const CellColour (&well)[WellColumns][WellRows]) {
    if (!firstDone && cleared == 1) return 1000000;
    if (firstDone && cleared == 4) return 1000000;
    if (cleared) return -1000000;
    int holes = 0, height = 0, bumps = 0, heights[WellColumns];
    for (int x = 0; x < WellColumns; ++x) {
        int top = WellRows;
        for (int y = WellRows - 1; y >= 0; --y)
            if (well[x][y]) top = y;
        for (int y = top; y < WellRows; ++y) holes += well[x][y] == 0;
        heights[x] = WellRows - top;
        height += heights[x];
    }
    const int columns = firstDone ? WellColumns - 1 : WellColumns;
    for (int x = 1; x < columns; ++x) bumps += std::abs(heights[x] - heights[x - 1]);
    const int shaft = firstDone ? heights[WellColumns - 1] : 0;
    return -50 * holes - 5 * height - 3 * bumps - 100 * shaft;
}

Candidate Best(bool firstDone) {
    const CurrentPieceState start = CurrentPiece;
    Candidate best;
    for (int turns = 0; turns < 4; ++turns) {
        for (int target = 0; target < WellColumns; ++target) {
            CurrentPiece = start;
            std::string keys = "DD";
            MovePiece(0, 1);
            MovePiece(0, 1);
            for (int t = 0; t < turns; ++t) keys += 'S', RotatePiece();
            while (CurrentPiece.x != target) {
                const int dx = target < CurrentPiece.x ? -1 : 1;
                const int before = CurrentPiece.x;
                MovePiece(dx, 0);
                if (CurrentPiece.x == before) break;
                keys += dx < 0 ? 'L' : 'R';
            }
            if (CurrentPiece.x != target) continue;
            while (PieceFits(CurrentPiece.x, CurrentPiece.y + 1)) keys += 'D', MovePiece(0, 1);

            CellColour well[WellColumns][WellRows];
            std::memcpy(well, Well, sizeof well);
            for (int i = 0; i < CurrentPiece.width; ++i)
                for (int j = 0; j < CurrentPiece.height; ++j)
                    if (CurrentPiece.shape[i][j]) well[CurrentPiece.x + i][CurrentPiece.y + j] = 1;
            int cleared = 0;
            for (int y = 0; y < WellRows; ++y) {
                bool full = true;
                for (int x = 0; x < WellColumns; ++x) full = full && well[x][y];
                cleared += full;
            }
            const int score = Score(cleared, firstDone, well);
            if (score > best.score) best = {keys, score};
        }
    }
    CurrentPiece = start;
    return best;
}

int Plan(std::uint32_t firstSeed, int maxPieces) {
    for (std::uint32_t seed = firstSeed; seed < firstSeed + 100000; ++seed) {
        Deal(seed);
        std::string plan;
        bool firstDone = false;
        for (int piece = 0; piece < maxPieces && GameState.Running; ++piece) {
            const Candidate best = Best(firstDone);
            if (best.score < -900000) break;
            for (char key : best.keys) Act(key);
            Act('E');
            plan += best.keys + "E ";
            if (!firstDone && GameState.Lines == 1)
                firstDone = true;
            else if (firstDone && GameState.Lines == 5) {
                std::printf("%u %s\n", seed, plan.c_str());
                return 0;
            } else if (GameState.Lines > 1)
                break;
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "replay") == 0)
        return Replay(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)), argc - 3, argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "read") == 0) return Read(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "plan") == 0)
        return Plan(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: board_oracle replay SEED STEP... | read IMAGES BOARD | plan SEED PIECES\n");
    return 2;
}
