// race_test.cpp: games entering results into one table at the same moment, on the real kernel:
// the first load and entry of a missing table, a folder the player may not list, a friend who may
// only enter the folder, two folders whose tables are links to one file, a child forked while the
// lock is held, and the calls of a save made to fail or killed under strace. Every result a game
// was told is saved must be in the table afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "records/store.h"

using namespace records;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// The ordinary users of the cases that need them (root only): the player and a friend.
constexpr uid_t Player = 65534;
constexpr uid_t Friend = 65533;

Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes DefaultFile() {
    for (int i = 0; i < TableSize; ++i) std::memset(ScoreTable[i].Name, 0, NameBytes);
    for (int i = 0; i < TableSize; ++i) SetDefaultEntry(i);
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    return Bytes(bytes, bytes + FileBytes);
}

std::vector<std::int32_t> PointsIn(const Bytes& file) {
    std::vector<std::int32_t> points;
    for (std::size_t at = 0; at + RecordBytes <= file.size(); at += RecordBytes) {
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(file[at + PointsOffset + k]) << (8 * k);
        points.push_back(static_cast<std::int32_t>(bits));
    }
    return points;
}

// How many rounds each race runs; MORVANTA_RACE_ROUNDS raises it for a measurement.
int Rounds(int usual) {
    const char* asked = std::getenv("MORVANTA_RACE_ROUNDS");
    return asked ? std::max(1, std::atoi(asked)) : usual;
}

bool Become(uid_t uid) {
    return uid == 0 || geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0);
}

// One result a game entered and what it was told.
struct Entry {
    std::int32_t points;
    int failure;  // SaveFailure, or -1 when the result no longer entered
};

// Games in child processes that all start at once: each opens the records window (a load) and
// then enters its results one after another, telling each outcome through a shared pipe.
class Games {
public:
    Games() {
        if (pipe(start_) != 0 || pipe(told_) != 0) ADD_FAILURE() << "no pipes";
    }
    void Add(uid_t uid, const std::string& folder, const std::vector<std::int32_t>& points) {
        const pid_t child = fork();
        if (child == 0) {
            close(start_[1]);
            close(told_[0]);
            if (!Become(uid) || chdir(folder.c_str()) != 0) _exit(3);
            char byte;
            if (read(start_[0], &byte, 1) != 0) _exit(4);
            TableLevel = 1;
            LoadScoreTable();
            for (const std::int32_t p : points) {
                const EnterOutcome outcome = EnterResult("racer", p, 1, 1);
                const Entry entry{p, outcome.entered ? static_cast<int>(outcome.saved.failure) : -1};
                if (write(told_[1], &entry, sizeof entry) != sizeof entry) _exit(5);
            }
            _exit(0);
        }
        children_.push_back(child);
    }
    // Starts them all and returns every outcome once they have ended.
    std::vector<Entry> Run() {
        close(start_[0]);
        close(told_[1]);
        close(start_[1]);
        std::vector<Entry> entries;
        Entry entry;
        while (read(told_[0], &entry, sizeof entry) == sizeof entry) entries.push_back(entry);
        close(told_[0]);
        for (const pid_t child : children_) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game ended with " << status;
        }
        return entries;
    }

private:
    int start_[2] = {-1, -1};
    int told_[2] = {-1, -1};
    std::vector<pid_t> children_;
};

// The results a round's game enters: distinct points, above every default entry.
std::vector<std::int32_t> ResultsOf(int game, int count) {
    std::vector<std::int32_t> points;
    for (int j = 0; j < count; ++j) points.push_back(1000 + 16 * j + game);
    return points;
}

struct Tally {
    int saved = 0;
    int told = 0;  // told not saved
    int late = 0;  // no longer entered once the table was read again
    int lost = 0;  // told saved, yet not in the table
};

// The table must hold the ten best of the defaults and every result told saved, best first:
// saves one after another under the lock leave exactly that.
Tally Check(const std::string& table, const std::vector<Entry>& entries, std::vector<std::int32_t> before) {
    Tally tally;
    for (const Entry& e : entries) {
        if (e.failure == 0) {
            ++tally.saved;
            before.push_back(e.points);
        } else if (e.failure < 0) {
            ++tally.late;
        } else {
            ++tally.told;
            std::printf("told %d for %d\n", e.failure, e.points);
        }
    }
    std::sort(before.begin(), before.end(), std::greater<>());
    before.resize(TableSize);
    const std::vector<std::int32_t> now = PointsIn(ReadFile(table));
    for (const std::int32_t p : before)
        if (std::find(now.begin(), now.end(), p) == now.end()) ++tally.lost;
    EXPECT_EQ(now, before) << table;
    return tally;
}

std::vector<std::int32_t> DefaultPoints() { return PointsIn(DefaultFile()); }

class Race : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvanta-race-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        chmod(folder.c_str(), 0777);
        previous = fs::current_path();
        fs::current_path(folder);
        TableLevel = 1;
    }
    void TearDown() override {
        fs::current_path(previous);
        std::system(("chattr -R -a " + folder + " >/dev/null 2>&1").c_str());
        std::system(("chmod -R u+rwx " + folder + " >/dev/null 2>&1").c_str());
        fs::remove_all(folder);
    }
    std::string folder;
    fs::path previous;
};

TEST_F(Race, GamesRacingTheFirstLoadAndEntryOfAMissingTableLoseNoRecord) {
    for (const int games : {2, 4, 8}) {
        Tally all;
        for (int round = 0; round < Rounds(8); ++round) {
            SCOPED_TRACE(std::to_string(games) + " games, round " + std::to_string(round));
            fs::remove("scoresb");
            Games race;
            for (int g = 0; g < games; ++g) race.Add(0, folder, ResultsOf(g, 1));
            const Tally tally = Check("scoresb", race.Run(), DefaultPoints());
            all.saved += tally.saved;
            all.told += tally.told;
            all.lost += tally.lost;
        }
        std::printf("%d games on a missing table: %d saved, %d told not saved, %d lost\n", games, all.saved, all.told,
                    all.lost);
        EXPECT_EQ(all.lost, 0);
        EXPECT_GT(all.saved, 0);
    }
}

// Four games at once in a folder of the player's, each entering its results: as the player where
// the test is root, so that the folder's modes count.
void RaceInFolder(const std::string& work, const std::string& table, std::vector<std::pair<uid_t, std::string>> games,
                  int results) {
    for (int round = 0; round < Rounds(2); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Bytes old = ReadFile(table);
        const std::vector<std::int32_t> before = old.empty() ? DefaultPoints() : PointsIn(old);
        Games race;
        for (std::size_t g = 0; g < games.size(); ++g) {
            std::vector<std::int32_t> points = ResultsOf(static_cast<int>(g), results);
            for (std::int32_t& p : points) p += 1000 * round;
            race.Add(games[g].first, games[g].second, points);
        }
        const Tally tally = Check(table, race.Run(), before);
        std::printf("%s: %d saved, %d told not saved, %d no longer entering, %d lost\n", work.c_str(), tally.saved,
                    tally.told, tally.late, tally.lost);
        EXPECT_EQ(tally.lost, 0);
        EXPECT_GT(tally.saved, 0);
    }
}

TEST_F(Race, FourGamesInAFolderThePlayerMayNotListLoseNoRecord) {
    fs::create_directory("game");
    const uid_t player = geteuid() == 0 ? Player : 0;
    if (player != 0) chown("game", player, player);
    chmod("game", 0300);
    const std::string work = folder + "/game";
    RaceInFolder("a folder the player may not list", work + "/scoresb",
                 {{player, work}, {player, work}, {player, work}, {player, work}}, 30);
}

TEST_F(Race, AFriendWhoMayOnlyEnterTheFolderAndThePlayerLoseNoRecord) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to be the player and the friend";
    fs::create_directory("game");
    chown("game", Player, Player);
    chmod("game", 0701);
    const std::string work = folder + "/game";
    const pid_t maker = fork();
    if (maker == 0) {
        if (!Become(Player) || chdir(work.c_str()) != 0) _exit(3);
        LoadScoreTable();
        _exit(chmod("scoresb", 0600) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(maker, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (std::system(("setfacl -m u:" + std::to_string(Friend) + ":rw " + work + "/scoresb 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no ACLs here (setfacl)";
    RaceInFolder("a friend with x on the folder and an ACL on the table", work + "/scoresb",
                 {{Player, work}, {Player, work}, {Friend, work}, {Friend, work}}, 30);
}

TEST_F(Race, TwoFoldersWhoseTablesAreLinksToOneFileLoseNoRecord) {
    for (const char* name : {"shared", "one", "two"}) fs::create_directory(name);
    symlink("../shared/scoresb", "one/scoresb");
    symlink("../shared/scoresb", "two/scoresb");
    RaceInFolder("two folders linked to one table", folder + "/shared/scoresb",
                 {{0, folder + "/one"}, {0, folder + "/one"}, {0, folder + "/two"}, {0, folder + "/two"}}, 30);
}

// A game that holds the table's lock and forks a child that lives on, as a sound library does
// when it starts a helper; the game then lets the lock go (or dies), and another game saves at
// once. rawFork: the child is made past the C library's fork, as a clone of some library's would be,
// so no fork handler runs in it; only the game's explicit unlock can free the lock then.
SaveFailure SaveAfterAForkedChild(bool holderDies, bool rawFork) {
    int ready[2], stay[2];
    if (pipe(ready) != 0 || pipe(stay) != 0) return SaveFailure::WriteError;
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        close(stay[1]);
        {
            TableLock lock(true);
            LoadScoreTable();
            if (!lock.Held()) _exit(1);
            if ((rawFork ? static_cast<pid_t>(syscall(SYS_fork)) : fork()) == 0) {
                // The helper: lives until the test lets it go, and never touches the table.
                char byte;
                while (read(stay[0], &byte, 1) > 0) {
                }
                _exit(0);
            }
            if (holderDies && write(ready[1], "!", 1) != 1) _exit(2);
            if (holderDies) pause();
        }
        if (write(ready[1], "!", 1) != 1) _exit(2);
        char byte;
        while (read(stay[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(stay[0]);
    char byte = 0;
    SaveFailure failure = SaveFailure::WriteError;
    if (read(ready[0], &byte, 1) == 1) {
        if (holderDies) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        int told[2];
        if (pipe(told) == 0) {
            const pid_t other = fork();
            if (other == 0) {
                close(told[0]);
                ReplaceLockWait(200);
                const SaveFailure f = EnterResult("other", 5000, 1, 1).saved.failure;
                _exit(write(told[1], &f, sizeof f) == sizeof f ? 0 : 1);
            }
            close(told[1]);
            if (read(told[0], &failure, sizeof failure) != sizeof failure) failure = SaveFailure::WriteError;
            close(told[0]);
            waitpid(other, nullptr, 0);
        }
    }
    close(ready[0]);
    close(stay[1]);  // the helper goes
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    return failure;
}

TEST_F(Race, AChildForkedWhileTheLockIsHeldNeverKeepsIt) {
    struct Case {
        const char* what;
        bool holderDies, rawFork;
    };
    for (const Case c : {Case{"the game let the lock go", false, false}, Case{"the game died holding it", true, false},
                         Case{"a child made past fork's handlers, the lock let go", false, true}}) {
        SCOPED_TRACE(c.what);
        fs::remove("scoresb");
        EXPECT_EQ(SaveAfterAForkedChild(c.holderDies, c.rawFork), SaveFailure::None);
        const Bytes now = ReadFile("scoresb");
        ASSERT_EQ(now.size(), 320u);
        EXPECT_EQ(std::memcmp(now.data(), "other", 6), 0);
    }
}

// A game of its own under strace with the given options, as uid; returns its exit code, or -1 when
// strace cannot run here.
int Traced(const std::vector<std::string>& options, const std::string& work, uid_t uid, std::int32_t points) {
    static const bool traced = std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
    if (!traced) return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The leak checker cannot work under a tracer.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        std::vector<std::string> words = {"strace", "-f", "-qq"};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {MORVANTA_ENTER_ONCE, work, std::to_string(uid), std::to_string(points)});
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp("strace", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> NamesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Race, ALockErrorRefusesTheChangeUnlessTheFileSystemHasNoLocks) {
    struct Case {
        const char* error;
        int told;
    };
    for (const Case c : {Case{"EIO", static_cast<int>(SaveFailure::LockFailed)},
                         Case{"EINVAL", static_cast<int>(SaveFailure::LockFailed)},
                         Case{"ENOLCK", static_cast<int>(SaveFailure::None)},
                         Case{"EOPNOTSUPP", static_cast<int>(SaveFailure::None)}}) {
        SCOPED_TRACE(c.error);
        fs::remove("scoresb");
        const Bytes table = DefaultFile();
        std::ofstream("scoresb", std::ios::binary).write(reinterpret_cast<const char*>(table.data()), 320);
        const int told = Traced(
            {"-o", "/dev/null", "-e", "trace=flock", "-e", std::string("inject=flock:error=") + c.error + ":when=1+"},
            folder, 0, 5000);
        if (told < 0) GTEST_SKIP() << "strace cannot run here";
        EXPECT_EQ(told, c.told);
        const Bytes now = ReadFile("scoresb");
        if (c.told == 0) {
            EXPECT_EQ(std::memcmp(now.data(), "new", 4), 0);
        } else {
            EXPECT_EQ(now, table);
        }
    }
}

TEST_F(Race, AWriteInPlaceWhoseOldBytesCannotGoBackSaysTheFileMayHoldTheNewTable) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to save as the player in a read-only folder";
    // A read-only folder: the table is written in place. The write goes in, its sync fails, and
    // putting the old bytes back fails too.
    fs::create_directory("game");
    const Bytes table = DefaultFile();
    std::ofstream("game/scoresb", std::ios::binary).write(reinterpret_cast<const char*>(table.data()), 320);
    chown("game/scoresb", Player, Player);
    chmod("game", 0555);
    const int told = Traced({"-o", "/dev/null", "-e", "trace=fsync,pwrite64", "-e", "inject=fsync:error=EIO:when=1",
                             "-e", "inject=pwrite64:error=EIO:when=2+"},
                            folder + "/game", Player, 5000);
    if (told < 0) GTEST_SKIP() << "strace cannot run here";
    EXPECT_EQ(told, static_cast<int>(SaveFailure::MayHoldNew));
    EXPECT_EQ(std::memcmp(ReadFile("game/scoresb").data(), "new", 4), 0);
}

TEST_F(Race, ACreationCutShortInAnAppendOnlyFolderLeavesNoEmptyTable) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for chattr +a";
    fs::create_directory("game");
    if (std::system(("chattr +a " + folder + "/game >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "chattr +a is refused here";
    // Where an unnamed file cannot be given a name (no /proc, or no O_TMPFILE), the table itself is
    // made in such a folder; its write (the second, after the unnamed file's) is killed, or finds
    // the disk full.
    for (const char* write : {"signal=KILL:when=2", "error=ENOSPC:when=2+"}) {
        SCOPED_TRACE(write);
        std::system(("chattr -a " + folder + "/game").c_str());
        fs::remove("game/scoresb");
        std::system(("chattr +a " + folder + "/game").c_str());
        Traced({"-o", "/dev/null", "-e", "trace=linkat,pwrite64", "-e", "inject=linkat:error=ENOENT", "-e",
                std::string("inject=pwrite64:") + write},
               folder + "/game", 0, 5000);
        ASSERT_TRUE(fs::exists("game/scoresb"));
        // The next game's records window makes it whole, and its entry saves.
        EXPECT_EQ(Traced({"-o", "/dev/null", "-e", "trace=linkat", "-e", "inject=linkat:error=ENOENT"},
                         folder + "/game", 0, 0),
                  0);
        EXPECT_EQ(ReadFile("game/scoresb"), DefaultFile());
        EXPECT_EQ(Traced({"-o", "/dev/null"}, folder + "/game", 0, 6000), 0);
        const Bytes now = ReadFile("game/scoresb");
        ASSERT_EQ(now.size(), 320u);
        EXPECT_EQ(PointsIn(now)[0], 6000);
        EXPECT_EQ(NamesIn(folder + "/game"), std::vector<std::string>{"scoresb"});
    }
}

TEST_F(Race, AnAppendOnlyFolderThePlayerMayNotListKeepsNoTemporaryFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for chattr +a and to be the player";
    fs::create_directory("game");
    chown("game", Player, Player);
    chmod("game", 0300);
    if (std::system(("chattr +a " + folder + "/game >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "chattr +a is refused here";
    for (const std::int32_t points : {5000, 6000}) {
        const pid_t game = fork();
        if (game == 0) {
            if (!Become(Player) || chdir("game") != 0) _exit(3);
            LoadScoreTable();
            _exit(EnterResult("new", points, 1, 1).saved ? 0 : 1);
        }
        int status = 0;
        waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(NamesIn(folder + "/game"), std::vector<std::string>{"scoresb"});
    EXPECT_EQ(PointsIn(ReadFile("game/scoresb"))[0], 6000);
}

TEST_F(Race, ASaveKilledInAFolderThePlayerMayNotListLeavesNoTemporaryFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to be the player and to look into the folder";
    // The clean-up could never list such a folder to find a temporary file: none is made there.
    fs::create_directory("game");
    chown("game", Player, Player);
    chmod("game", 0300);
    ASSERT_EQ(Traced({"-o", "/dev/null"}, folder + "/game", Player, 0), 0);
    for (const char* kill : {"pwrite64:signal=KILL:when=1", "fsync:signal=KILL:when=1"}) {
        SCOPED_TRACE(kill);
        Traced({"-o", "/dev/null", "-e", std::string("inject=") + kill}, folder + "/game", Player, 5000);
        EXPECT_EQ(NamesIn(folder + "/game"), std::vector<std::string>{"scoresb"});
        EXPECT_EQ(ReadFile("game/scoresb").size(), 320u);
    }
}

TEST_F(Race, StaleTemporaryFilesAreLookedForOnlyOnceTheLockIsGivenBack) {
    const Bytes table = DefaultFile();
    std::ofstream("scoresb", std::ios::binary).write(reinterpret_cast<const char*>(table.data()), 320);
    const std::string log = folder + "/trace";
    if (Traced({"-o", log, "-e", "trace=flock,getdents64"}, folder, 0, 5000) != 0) GTEST_SKIP() << "no strace";
    std::ifstream in(log);
    std::string line;
    int held = 0, listings = 0, listingsHeld = 0;
    while (std::getline(in, line)) {
        if (line.find("flock(") != std::string::npos && line.find("= 0") != std::string::npos) {
            if (line.find("LOCK_UN") != std::string::npos)
                held = std::max(0, held - 1);
            else
                ++held;
        }
        if (line.find("getdents64(") != std::string::npos) {
            ++listings;
            if (held > 0) ++listingsHeld;
        }
    }
    EXPECT_GT(listings, 0);
    EXPECT_EQ(listingsHeld, 0);
}

}  // namespace
