// texts.h: every text of the rules that the player reads, in UTF-8; the window side shows them
// in its boxes (game::Host's AskYesNo and ShowNotice).
#pragma once

namespace game {

// The question before a running game is given up: "Новая игра" and a change of difficulty.
inline constexpr const char* AbandonQuestion = "Вы хотите прервать текущую игру?";
// The notice at the end of a game whose result entered no table.
inline constexpr const char* GameOverNotice = "Игра окончена.";

}  // namespace game
