// host.cpp: the installed host.
#include "game/host.h"

#include <cstdio>
#include <cstdlib>

namespace game {

namespace {
Host* installed = nullptr;
}

void InstallHost(Host& host) { installed = &host; }

Host& CurrentHost() {
#ifndef NDEBUG
    // A rules operation before start-up, or a test that forgot its host: say so rather than crash
    // somewhere inside the rules.
    if (!installed) {
        std::fputs("game::CurrentHost: no host installed; call game::InstallHost first\n", stderr);
        std::abort();
    }
#endif
    return *installed;
}

}  // namespace game
