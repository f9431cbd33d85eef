// save_in_place.cpp FOLDER UID [LIMIT]: the store tests' stand-in for a game that saves a record in
// FOLDER as the user UID, under a file-size limit of LIMIT bytes (100 when not given, which a whole
// table exceeds; none when 0). Exits with the failure the save told (0 when it was done). Run under
// strace to hold a write back or to make a call fail.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "records/store.h"

int main(int argc, char** argv) {
    if ((argc != 3 && argc != 4) || chdir(argv[1]) != 0) return 100;
    const auto uid = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) return 101;
    // As in the game: a write past the limit fails instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 100;
    const rlimit limit{bytes, bytes};
    if (bytes != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) return 102;
    records::TableLevel = 1;
    records::LoadScoreTable();
    records::InsertRecord(0, "new", 5000, 1, 1);
    return static_cast<int>(records::SaveScoreTable().failure);
}
