// null_host.h: a host that shows nothing, answers Yes, enters no record and allocates nothing.
#pragma once

#include "game/host.h"

namespace rules_testing {

class NullHost : public game::Host {
public:
    void PaintWell() override {}
    void PaintPiece() override {}
    void ErasePiece() override {}
    void PaintPreview() override {}
    void PaintPoints() override {}
    void PaintLines() override {}
    void PaintBlocks() override {}
    bool AskYesNo(const char*) override { return true; }
    void ShowNotice(const char*) override {}
    void TickDifficulty(game::Difficulty) override {}
    void PlayCue(game::SoundCue) override {}
    bool TryEnterRecord(const game::GameResult&) override { return false; }

protected:
    ~NullHost() = default;
};

}  // namespace rules_testing
