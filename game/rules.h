// rules.h: everything the game rules offer, for the windows and the tests.
#pragma once

#include "game/difficulty.h"
#include "game/generator.h"
#include "game/host.h"
#include "game/moves.h"
#include "game/newgame.h"
#include "game/placing.h"
#include "game/playfield.h"
#include "game/session.h"
#include "game/texts.h"
