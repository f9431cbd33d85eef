// sound_cues.h: the one list of the game's sound cues. Each cue plays the wave file
// "<number>.wav"; the program's SoundCue, the asset generator that synthesises the files, the
// package that installs them and the tests that check them all take the cues from this list.
// game/sound_cues.cmake and the package check read it too: keep one MORVANTA_CUE(Name, number)
// on each line of its own.
#pragma once

#define MORVANTA_SOUND_CUES(MORVANTA_CUE) \
    MORVANTA_CUE(RowsRemoved, 2)          \
    MORVANTA_CUE(PieceSettled, 3)         \
    MORVANTA_CUE(RecordsShown, 4)         \
    MORVANTA_CUE(GameOver, 5)

namespace game {

// Named by the moment it marks; RecordsShown is the records window or the name dialog opening.
enum class SoundCue : int {
#define MORVANTA_CUE_ENUMERATOR(name, number) name = number,
    MORVANTA_SOUND_CUES(MORVANTA_CUE_ENUMERATOR)
#undef MORVANTA_CUE_ENUMERATOR
};

// Every cue, in the order of the list.
inline constexpr SoundCue AllSoundCues[] = {
#define MORVANTA_CUE_ITEM(name, number) SoundCue::name,
    MORVANTA_SOUND_CUES(MORVANTA_CUE_ITEM)
#undef MORVANTA_CUE_ITEM
};

}  // namespace game
