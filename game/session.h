// session.h: how a session of play begins, and what a game that ended hands to the records.
#pragma once

#include <cstdint>

#include "game/difficulty.h"

namespace game {

// A finished game as the records keep it.
struct GameResult {
    game::Difficulty Difficulty;
    int Points;
    int Lines;   // rows removed
    int Blocks;  // cells settled
};

// Once, before the first game: seeds the generator and makes every piece from now on of d's size,
// as the program does when its main window is built. StartNewGame then deals the first game.
void BeginSession(std::uint32_t seed, Difficulty d);

// The game in GameState, as it stands.
GameResult CurrentResult();

}  // namespace game
