// enter_once.cpp FOLDER UID POINTS: the race tests' stand-in for one game in FOLDER as the user UID
// (0: as it is): it opens the records window (a load) and then enters a result with POINTS (none
// when 0). Exits with the failure the entry told (0 when saved, 99 when the result did not enter). Run under
// strace to make a call fail or to kill it at one.
#include <grp.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "records/store.h"

int main(int argc, char** argv) {
    if (argc != 4 || chdir(argv[1]) != 0) return 100;
    const auto uid = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
    if (uid != 0 && getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) return 101;
    signal(SIGXFSZ, SIG_IGN);
    records::TableLevel = 1;
    records::LoadScoreTable();
    const auto points = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
    if (points == 0) return 0;
    const records::EnterOutcome outcome = records::EnterResult("new", points, 1, 1);
    if (!outcome.entered) return 99;
    return static_cast<int>(outcome.saved.failure);
}
