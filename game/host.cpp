// host.cpp: the installed host.
#include "game/host.h"

namespace game {

namespace {
Host* installed = nullptr;
}

void InstallHost(Host& host) { installed = &host; }

Host& CurrentHost() { return *installed; }

}  // namespace game
