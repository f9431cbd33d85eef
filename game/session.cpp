// session.cpp: the start of a session and the result of a game.
#include "game/session.h"

#include "game/generator.h"
#include "game/playfield.h"

namespace game {

void BeginSession(std::uint32_t seed, Difficulty d) {
    SeedRandom(seed);
    GameState.PieceSize = PieceSizeOf(d);
}

GameResult CurrentResult() {
    return {DifficultyOfPieceSize(GameState.PieceSize), GameState.Points, GameState.Lines, GameState.Blocks};
}

}  // namespace game
