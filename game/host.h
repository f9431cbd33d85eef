// host.h: the only operations through which the rules reach the world outside them.
#pragma once

#include "game/difficulty.h"
#include "game/session.h"
#include "game/sound_cues.h"

namespace game {

// Texts are UTF-8. Every call happens on the UI thread, from inside a rules operation; the records
// windows ask for their cues here too, so that every cue takes the same way.
class Host {
public:
    // Repaint requests: afterwards the window shows the named part of the state as it is now.
    virtual void PaintWell() = 0;
    virtual void PaintPiece() = 0;
    virtual void ErasePiece() = 0;
    virtual void PaintPreview() = 0;
    virtual void PaintPoints() = 0;
    virtual void PaintLines() = 0;
    virtual void PaintBlocks() = 0;

    // Modal question with Yes and No; false means No.
    virtual bool AskYesNo(const char* text) = 0;
    // Modal notice with OK.
    virtual void ShowNotice(const char* text) = 0;
    // Afterwards only the menu item of d carries a tick.
    virtual void TickDifficulty(Difficulty d) = 0;
    // Asks for a sound cue; returns at once and may drop it.
    virtual void PlayCue(SoundCue cue) = 0;
    // At game over, Running already cleared: true when result entered the records table.
    virtual bool TryEnterRecord(const GameResult& result) = 0;

protected:
    ~Host() = default;
};

// Installed once at start-up (tests install their own); the rules call nothing else outside.
void InstallHost(Host& host);
// The installed host; a debug build stops with a message when none is installed.
Host& CurrentHost();

}  // namespace game
