# Reads the numbers of the sound cues, in the order of their list in game/sound_cues.h, into
# MORVANTA_CUE_NUMBERS: the wave files that the package installs are "<number>.wav".
file(READ ${PROJECT_SOURCE_DIR}/game/sound_cues.h morvanta_cue_header)
# Whole lines would end in the macro's backslash, which CMake reads as an escape of the list's ';'.
string(REGEX MATCHALL "MORVANTA_CUE\\([A-Za-z]+, *[0-9]+\\)" morvanta_cue_entries "${morvanta_cue_header}")
set(MORVANTA_CUE_NUMBERS)
foreach(entry IN LISTS morvanta_cue_entries)
  string(REGEX REPLACE "^MORVANTA_CUE\\([A-Za-z]+, *([0-9]+)\\)$" "\\1" number "${entry}")
  list(APPEND MORVANTA_CUE_NUMBERS ${number})
endforeach()
if(NOT MORVANTA_CUE_NUMBERS)
  message(FATAL_ERROR "game/sound_cues.h lists no sound cue")
endif()
