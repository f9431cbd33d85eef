// texts.h: the one text of start-up that the player reads: the program's title, which every
// message box carries as its caption. The windows' own texts are in their descriptions
// (main.ui, scores.ui, dialog.ui, about.ui) and the help in resources/help/.
#pragma once

namespace app {

inline constexpr const char* ProgramTitle = "Morvanta";

}  // namespace app
