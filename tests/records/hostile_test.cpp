// hostile_test.cpp: the records files against another local user on the real kernel: names
// swapped with links during saves, the table's lock held, a table's ACL and attributes, an
// append-only folder. The player and the stranger are ordinary users made for the run (so the
// tests need root) and removed afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/store.h"

using namespace records;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Saves of the player in each race, while the stranger swaps names as fast as it can.
constexpr int RaceSaves = 2000;

Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The table with every row's points set apart by mark, as a save of it writes it.
Bytes MarkedTable(std::int32_t mark) {
    for (int i = 0; i < TableSize; ++i) SetDefaultEntry(i);
    ScoreTable[0].Points = mark;
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    return Bytes(bytes, bytes + FileBytes);
}

Bytes OtherBytes(char fill) { return Bytes(FileBytes, static_cast<unsigned char>(fill)); }

struct User {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// useradd and userdel lock the account files: another test making its users meanwhile makes them
// wait a moment.
bool RunPatiently(const std::string& command) {
    for (int tries = 0; tries < 100; ++tries) {
        if (Shell(command)) return true;
        usleep(100'000);
    }
    return false;
}

// The two users of this run, each with a group of its own and no other group.
class Users {
public:
    static bool Make() {
        if (made_) return true;
        if (geteuid() != 0) return false;
        const std::string suffix = std::to_string(getpid());
        // Removed at exit too, should a test end the process early.
        std::atexit(Remove);
        made_ = true;
        for (User* user : {&player_, &stranger_}) {
            const std::string name = (user == &player_ ? "mvplayer" : "mvstranger") + suffix;
            if (!RunPatiently("useradd -M -U -d /nonexistent -s /usr/sbin/nologin " + name)) return false;
            user->name = name;
            const passwd* entry = getpwnam(user->name.c_str());
            if (!entry) return false;
            user->uid = entry->pw_uid;
            user->gid = entry->pw_gid;
        }
        return true;
    }
    static void Remove() {
        for (User* user : {&player_, &stranger_})
            if (!user->name.empty()) RunPatiently("userdel " + user->name);
        player_.name.clear();
        stranger_.name.clear();
        made_ = false;
    }
    static const User& Player() { return player_; }
    static const User& Stranger() { return stranger_; }

private:
    static inline User player_;
    static inline User stranger_;
    static inline bool made_ = false;
};

bool Become(const User& user) { return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0; }

void Own(const std::string& path, const User& user) {
    if (lchown(path.c_str(), user.uid, user.gid) != 0) ADD_FAILURE() << "cannot give " << path;
}

// A child process as user running body; its result comes back through a pipe.
template <class Result>
class AsUser {
public:
    template <class Body>
    AsUser(const User& user, Body body) {
        if (pipe(result_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(result_[0]);
            if (!Become(user)) _exit(3);
            const Result r = body();
            _exit(write(result_[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1);
        }
        close(result_[1]);
    }
    // The child's result, once it has ended; false when it gave none.
    bool Wait(Result& r) {
        const bool got = read(result_[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(result_[0]);
        int status = 0;
        waitpid(child_, &status, 0);
        return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int result_[2] = {-1, -1};
    pid_t child_ = -1;
};

// A folder of its own per test, open to everybody to pass through.
class Hostile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { usersMade = Users::Make(); }
    static void TearDownTestSuite() { Users::Remove(); }
    void SetUp() override {
        if (!usersMade) GTEST_SKIP() << "needs root and useradd to make a player and a stranger";
        std::string pattern = (fs::temp_directory_path() / "morvanta-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        chmod(base.c_str(), 0755);
        previous = fs::current_path();
        fs::current_path(base);
        TableLevel = 1;
    }
    void TearDown() override {
        if (base.empty()) return;
        fs::current_path(previous);
        Shell("chattr -R -a " + base);
        fs::remove_all(base);
    }
    const User& player() const { return Users::Player(); }
    const User& stranger() const { return Users::Stranger(); }
    std::string base;
    fs::path previous;
    static inline bool usersMade = false;
};

// Everything under a folder, by name: its kind, owner, mode, inode and bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info;
        lstat(entry.path().c_str(), &info);
        std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                           std::to_string(info.st_gid) + " " + std::to_string(info.st_ino) + " ";
        if (S_ISREG(info.st_mode)) {
            const Bytes bytes = ReadFile(entry.path());
            what.append(bytes.begin(), bytes.end());
        } else if (S_ISLNK(info.st_mode)) {
            what += fs::read_symlink(entry.path()).string();
        }
        seen[entry.path().string()] = what;
    }
    return seen;
}

// The names whose kind, owner, inode or bytes differ between two snapshots, or that came or went.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, what] : before)
        if (!after.count(name) || after.at(name) != what) changed.push_back(name);
    for (const auto& [name, what] : after)
        if (!before.count(name)) changed.push_back(name + " (new)");
    return changed;
}

// The stranger swapping two names of theirs until told to stop; the swaps made come back.
class Swapper {
public:
    Swapper(const User& stranger, const std::string& a, const std::string& b) {
        if (pipe(stop_) != 0 || pipe(count_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(stop_[1]);
            close(count_[0]);
            if (!Become(stranger)) _exit(3);
            long swaps = 0;
            pollfd stop{stop_[0], POLLIN, 0};
            for (;;) {
                if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
                if (swaps % 32 == 0 && poll(&stop, 1, 0) != 0) break;
            }
            // An even number of swaps leaves the names as they were.
            if (swaps % 2 == 1 && renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            _exit(write(count_[1], &swaps, sizeof swaps) == sizeof swaps ? 0 : 1);
        }
        close(stop_[0]);
        close(count_[1]);
    }
    long Stop() {
        close(stop_[1]);
        long swaps = -1;
        if (read(count_[0], &swaps, sizeof swaps) != sizeof swaps) swaps = -1;
        close(count_[0]);
        waitpid(child_, nullptr, 0);
        return swaps;
    }

private:
    int stop_[2] = {-1, -1};
    int count_[2] = {-1, -1};
    pid_t child_ = -1;
};

struct RaceTally {
    int saves = 0;
    int told = 0;     // saves that failed and said so
    int untold = 0;   // saves that said done while the table did not hold them
    int failure = 0;  // the last failure told
};

TEST_F(Hostile, SwappedNamesInAStickyFolderNeverLeadASaveToAnotherFile) {
    // The stranger's shared table and a link of theirs beside it in a folder like /tmp; the player's
    // own files in their home, some of which a save in place would write through.
    const std::string shared = base + "/shared";
    const std::string home = base + "/home";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    fs::create_directories(home + "/game");
    struct Case {
        const char* what;
        std::string work;                          // where the player's game runs
        std::string table;                         // the stranger's table the save must reach
        std::function<void()> make;                // the names before the race
        std::pair<std::string, std::string> swap;  // the two names the stranger swaps
    };
    auto strangers = [&](const std::string& path, bool folder) {
        if (folder) {
            fs::create_directory(path);
            chmod(path.c_str(), 0755);
        } else {
            WriteFile(path, OtherBytes('t'));
            chmod(path.c_str(), 0666);
        }
        Own(path, stranger());
    };
    auto bait = [&](const std::string& to) {
        symlink(to.c_str(), (shared + "/bait").c_str());
        Own(shared + "/bait", stranger());
    };
    const std::vector<Case> cases = {
        {"a link to a hard-linked file of the player's",
         shared,
         shared + "/scoresb",
         [&] {
             strangers(shared + "/scoresb", false);
             bait(home + "/hard");
         },
         {shared + "/scoresb", shared + "/bait"}},
        {"a link to a file of the player's in another group",
         shared,
         shared + "/scoresb",
         [&] {
             strangers(shared + "/scoresb", false);
             bait(home + "/group");
         },
         {shared + "/scoresb", shared + "/bait"}},
        {"a dangling link into the player's home",
         shared,
         shared + "/scoresb",
         [&] {
             strangers(shared + "/scoresb", false);
             bait(home + "/new");
         },
         {shared + "/scoresb", shared + "/bait"}},
        {"the player's own link into the sticky folder",
         home + "/game",
         shared + "/table",
         [&] {
             strangers(shared + "/table", false);
             symlink((shared + "/table").c_str(), (home + "/game/scoresb").c_str());
             Own(home + "/game/scoresb", player());
             bait(home + "/hard");
         },
         {shared + "/table", shared + "/bait"}},
        {"a link among the folders of the path",
         home + "/game",
         shared + "/dir/scoresb",
         [&] {
             strangers(shared + "/dir", true);
             strangers(shared + "/dir/scoresb", false);
             symlink((shared + "/dir/scoresb").c_str(), (home + "/game/scoresb").c_str());
             Own(home + "/game/scoresb", player());
             bait(home);
         },
         {shared + "/dir", shared + "/bait"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::create_directory(shared);
        chmod(shared.c_str(), 01777);
        fs::remove(home + "/game/scoresb");
        for (const char* name : {"hard", "hard2", "group", "scoresb"}) {
            WriteFile(home + "/" + name, OtherBytes(name[0]));
            chmod((home + "/" + name).c_str(), 0664);
            Own(home + "/" + name, player());
        }
        fs::remove(home + "/hard2");
        link((home + "/hard").c_str(), (home + "/hard2").c_str());
        lchown((home + "/group").c_str(), player().uid, stranger().gid);
        Own(home, player());
        Own(home + "/game", player());
        c.make();
        const auto before = Snapshot(home);

        // The stranger's table as it is, to see what each save put there.
        const int table = open(c.table.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(table, 0);
        Swapper swapper(stranger(), c.swap.first, c.swap.second);
        AsUser<RaceTally> game(player(), [&] {
            RaceTally tally;
            if (chdir(c.work.c_str()) != 0) return tally;
            for (int i = 0; i < RaceSaves; ++i) {
                const Bytes expected = MarkedTable(10'000 + i);
                const SaveResult saved = SaveScoreTable();
                ++tally.saves;
                unsigned char now[FileBytes] = {};
                if (!saved) {
                    ++tally.told;
                    tally.failure = static_cast<int>(saved.failure);
                } else if (pread(table, now, sizeof now, 0) != FileBytes ||
                           std::memcmp(now, expected.data(), FileBytes) != 0) {
                    ++tally.untold;
                }
            }
            return tally;
        });
        RaceTally tally;
        const bool ended = game.Wait(tally);
        const long swaps = swapper.Stop();
        close(table);
        ASSERT_TRUE(ended);
        std::printf("%s: %d saves, %ld swaps, %d failures told (last %d), %d untold\n", c.what, tally.saves, swaps,
                    tally.told, tally.failure, tally.untold);
        EXPECT_EQ(tally.saves, RaceSaves);
        EXPECT_GT(swaps, 0);
        EXPECT_EQ(tally.untold, 0);
        // The player's other files byte for byte, the same inodes, nothing new among them.
        EXPECT_EQ(Changed(before, Snapshot(home)), std::vector<std::string>{});
    }
}

// Holds the lock of the table scoresb from another process of the stranger's until released.
class LockHolder {
public:
    LockHolder(const User& stranger, int kind) {
        if (pipe(held_) != 0 || pipe(release_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(held_[0]);
            close(release_[1]);
            if (!Become(stranger)) _exit(3);
            const int table = open("scoresb", O_RDONLY);
            if (table < 0 || flock(table, kind) != 0) _exit(4);
            // Told once the lock is held; kept until the other end closes.
            if (write(held_[1], "!", 1) != 1) _exit(5);
            char byte;
            while (read(release_[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(held_[1]);
        close(release_[0]);
    }
    bool Held() {
        char byte = 0;
        return read(held_[0], &byte, 1) == 1;
    }
    void Release() {
        if (release_[1] < 0) return;
        close(release_[1]);
        release_[1] = -1;
        close(held_[0]);
        waitpid(child_, nullptr, 0);
    }
    ~LockHolder() { Release(); }

private:
    int held_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
};

double SecondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The lock's wait shortened for as long as it lives: a held lock is refused in a fraction of the
// real two seconds, which one test alone waits.
class ShortLockWait {
public:
    explicit ShortLockWait(int milliseconds) : previous_(ReplaceLockWait(milliseconds)) {}
    ~ShortLockWait() { ReplaceLockWait(previous_); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    int previous_;
};

constexpr int ShortWaitMilliseconds = 200;
// The wait as measured around it: its clock counts whole milliseconds.
constexpr double ShortWaitSeconds = 0.9 * ShortWaitMilliseconds / 1000;

TEST_F(Hostile, AHeldLockRefusesAndTellsEveryChangeAndLosesNoRecord) {
    chmod(".", 0777);
    const ShortLockWait wait(ShortWaitMilliseconds);
    const Bytes table = MarkedTable(1000);
    for (const int kind : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(kind == LOCK_SH ? "shared" : "exclusive");
        WriteFile("scoresb", table);
        Own("scoresb", player());
        LockHolder holder(stranger(), kind);
        ASSERT_TRUE(holder.Held());
        struct Told {
            SaveFailure record, clear;
            bool entered;
            double recordSeconds, clearSeconds;
            std::int32_t shown, missingShown;
        };
        AsUser<Told> game(player(), [] {
            Told told{};
            told.recordSeconds = SecondsOf([&] {
                const EnterOutcome outcome = EnterResult("new", 5000, 1, 1);
                told.entered = outcome.entered;
                told.record = outcome.saved.failure;
            });
            told.clearSeconds = SecondsOf([&] { told.clear = ResetScoreTable().failure; });
            // The records window shows the file, with or without the lock.
            std::memset(ScoreTable, 0, sizeof ScoreTable);
            LoadScoreTable();
            told.shown = ScoreTable[0].Points;
            // Another table's lock holds nothing back: a missing one is made, with its defaults.
            TableLevel = 0;
            LoadScoreTable();
            told.missingShown = ScoreTable[9].Points;
            return told;
        });
        Told told{};
        ASSERT_TRUE(game.Wait(told));
        EXPECT_TRUE(told.entered);
        EXPECT_EQ(told.record, SaveFailure::Locked);
        EXPECT_EQ(told.clear, SaveFailure::Locked);
        EXPECT_GE(told.recordSeconds, ShortWaitSeconds);
        EXPECT_GE(told.clearSeconds, ShortWaitSeconds);
        EXPECT_EQ(told.shown, 1000);
        EXPECT_EQ(ReadFile("scoresb"), table);
        EXPECT_EQ(told.missingShown, 30);
        EXPECT_EQ(ReadFile("scoresa").size(), 320u);
        fs::remove("scoresa");

        // Once the lock is free, the next record saves.
        holder.Release();
        AsUser<SaveFailure> next(player(), [] {
            TableLevel = 1;
            return EnterResult("new", 5000, 1, 1).saved.failure;
        });
        SaveFailure failure = SaveFailure::WriteError;
        ASSERT_TRUE(next.Wait(failure));
        EXPECT_EQ(failure, SaveFailure::None);
        const Bytes now = ReadFile("scoresb");
        ASSERT_EQ(now.size(), 320u);
        EXPECT_EQ(std::memcmp(now.data(), "new", 4), 0);
    }
}

TEST_F(Hostile, ATablesAclAndAttributesSurviveItsOwnersSave) {
    chmod(".", 0777);
    WriteFile("scoresb", MarkedTable(1000));
    chmod("scoresb", 0644);
    Own("scoresb", player());
    const char note[] = "kept";
    if (setxattr("scoresb", "user.note", note, sizeof note, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    if (!Shell("setfacl -m u:" + stranger().name + ":rw scoresb")) GTEST_SKIP() << "no ACLs here (setfacl)";
    const struct stat before = [] {
        struct stat info;
        stat("scoresb", &info);
        return info;
    }();

    AsUser<SaveFailure> owner(player(), [] {
        LoadScoreTable();
        return EnterResult("owner", 5000, 1, 1).saved.failure;
    });
    SaveFailure failure = SaveFailure::WriteError;
    ASSERT_TRUE(owner.Wait(failure));
    EXPECT_EQ(failure, SaveFailure::None);
    char value[16] = {};
    EXPECT_EQ(getxattr("scoresb", "user.note", value, sizeof value), static_cast<ssize_t>(sizeof note));
    EXPECT_STREQ(value, note);
    EXPECT_GT(getxattr("scoresb", "system.posix_acl_access", nullptr, 0), 0);
    struct stat after;
    stat("scoresb", &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, player().uid);

    // The ACL still lets the friend save.
    AsUser<SaveFailure> friendly(stranger(), [] { return EnterResult("friend", 6000, 1, 1).saved.failure; });
    failure = SaveFailure::WriteError;
    ASSERT_TRUE(friendly.Wait(failure));
    EXPECT_EQ(failure, SaveFailure::None);
    const Bytes now = ReadFile("scoresb");
    ASSERT_EQ(now.size(), 320u);
    EXPECT_EQ(std::memcmp(now.data(), "friend", 7), 0);
    EXPECT_EQ(std::memcmp(now.data() + 32, "owner", 6), 0);
}

TEST_F(Hostile, AnAppendOnlyFolderKeepsNoTemporaryFile) {
    chmod(".", 0777);
    fs::create_directory("folder");
    Own("folder", player());
    if (!Shell("chattr +a folder")) GTEST_SKIP() << "chattr +a is refused here";
    // A new table, then saves over it: done (in place) or told, and nothing but the table there.
    AsUser<int> game(player(), [] {
        if (chdir("folder") != 0) return -1;
        LoadScoreTable();
        int done = 0;
        for (int i = 0; i < 3; ++i) {
            const EnterOutcome outcome = EnterResult("new", 5000 + i, 1, 1);
            if (outcome.saved) ++done;
        }
        return done;
    });
    int done = -1;
    ASSERT_TRUE(game.Wait(done));
    EXPECT_EQ(done, 3);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("folder")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"scoresb"});
    const Bytes now = ReadFile("folder/scoresb");
    ASSERT_EQ(now.size(), 320u);
    EXPECT_EQ(std::memcmp(now.data(), "new", 4), 0);
}

TEST_F(Hostile, AHeldLockIsWaitedForAboutTwoSecondsBeforeASaveIsRefused) {
    chmod(".", 0777);
    const Bytes table = MarkedTable(1000);
    WriteFile("scoresb", table);
    Own("scoresb", player());
    LockHolder holder(stranger(), LOCK_EX);
    ASSERT_TRUE(holder.Held());
    AsUser<double> game(player(), [] {
        SaveFailure failure = SaveFailure::None;
        const double seconds = SecondsOf([&] { failure = SaveScoreTable().failure; });
        return failure == SaveFailure::Locked ? seconds : -1.0;
    });
    double seconds = 0;
    ASSERT_TRUE(game.Wait(seconds));
    EXPECT_GE(seconds, 1.9);
    EXPECT_EQ(ReadFile("scoresb"), table);
}

// What the player's game did in a folder: the top row it showed and what its save said.
struct PlayerSaw {
    std::int32_t shown = -1;
    SaveFailure failure = SaveFailure::WriteError;
};

PlayerSaw LoadAndSaveIn(const User& player, const std::string& work) {
    AsUser<PlayerSaw> game(player, [&] {
        PlayerSaw saw;
        if (chdir(work.c_str()) != 0) return saw;
        LoadScoreTable();
        saw.shown = ScoreTable[0].Points;
        InsertRecord(0, "new", 5000, 1, 1);
        saw.failure = SaveScoreTable().failure;
        return saw;
    });
    PlayerSaw saw;
    if (!game.Wait(saw)) saw.shown = -2;
    return saw;
}

bool HoldsNewTable(const std::string& path) {
    const Bytes now = ReadFile(path);
    return now.size() == 320u && std::memcmp(now.data(), "new", 4) == 0;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Hostile, ATableInASetgidFolderKeepsItsGroup) {
    // The player's folder hands the stranger's group to every file made in it: a table of
    // another group must be written in place, one of the folder's group may be replaced.
    fs::create_directory("game");
    Own("game", player());
    lchown("game", player().uid, stranger().gid);
    chmod("game", 02755);
    struct Case {
        const char* what;
        gid_t group;
    };
    for (const Case c : {Case{"the player's own group", player().gid}, Case{"the folder's group", stranger().gid}}) {
        SCOPED_TRACE(c.what);
        WriteFile("game/scoresb", MarkedTable(1000));
        lchown("game/scoresb", player().uid, c.group);
        chmod("game/scoresb", 0640);
        const PlayerSaw saw = LoadAndSaveIn(player(), base + "/game");
        EXPECT_EQ(saw.shown, 1000);
        EXPECT_EQ(saw.failure, SaveFailure::None);
        struct stat info {};
        stat("game/scoresb", &info);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_uid, player().uid);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_TRUE(HoldsNewTable("game/scoresb"));
        EXPECT_EQ(NamesIn("game"), std::vector<std::string>{"scoresb"});
    }
}

TEST_F(Hostile, ALoadLeavesAnotherUsersOldTemporaryAlone) {
    // In a folder where anyone may remove anyone's files, a killed save's temporary file of the
    // stranger's is theirs to clear, not the player's.
    chmod(".", 0777);
    WriteFile("scoresb", MarkedTable(1000));
    Own("scoresb", player());
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const User* owner : {&player(), &stranger()}) {
        const std::string name = owner == &player() ? "scoresb.new-Player" : "scoresb.new-Strang";
        WriteFile(name, MarkedTable(2000));
        Own(name, *owner);
        utimes(name.c_str(), old);
    }
    AsUser<std::int32_t> game(player(), [] {
        LoadScoreTable();
        return ScoreTable[0].Points;
    });
    std::int32_t shown = 0;
    ASSERT_TRUE(game.Wait(shown));
    EXPECT_EQ(shown, 1000);
    EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"scoresb", "scoresb.new-Strang"}));
}

TEST_F(Hostile, ALinkIsFollowedByTheRuleOfTheFolderItLiesIn) {
    // The player's table lies in a folder of theirs; the game's folder holds a link to it. In a
    // sticky folder everyone may write to, a link is followed only when it is the player's or the
    // folder owner's; any other folder's links are followed whoever made them.
    chmod(".", 0755);
    fs::create_directory("target");
    Own("target", player());
    const std::string table = base + "/target/table";
    const User root{"root", 0, 0};
    struct Case {
        const char* what;
        mode_t mode;
        const User* folderOwner;
        const User* linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"a shared sticky folder, the link its owner's", 01777, &stranger(), &stranger(), true},
        {"a shared sticky folder, the link the player's", 01777, &root, &player(), true},
        {"a shared sticky folder, the link neither's", 01777, &root, &stranger(), false},
        {"a sticky folder only its group may write to", 01775, &root, &stranger(), true},
        {"a folder everyone may write to, not sticky", 0777, &root, &stranger(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("links");
        fs::create_directory("links");
        Own("links", *c.folderOwner);
        chmod("links", c.mode);
        WriteFile(table, MarkedTable(1000));
        Own(table, player());
        chmod(table.c_str(), 0644);
        symlink(table.c_str(), "links/scoresb");
        Own("links/scoresb", *c.linkOwner);
        const PlayerSaw saw = LoadAndSaveIn(player(), base + "/links");
        if (c.followed) {
            EXPECT_EQ(saw.shown, 1000);
            EXPECT_EQ(saw.failure, SaveFailure::None);
            EXPECT_TRUE(HoldsNewTable(table));
        } else {
            EXPECT_EQ(saw.shown, 120);
            EXPECT_EQ(saw.failure, SaveFailure::NotPermitted);
            EXPECT_EQ(ReadFile(table), MarkedTable(1000));
        }
        EXPECT_EQ(NamesIn("links"), std::vector<std::string>{"scoresb"});
        EXPECT_EQ(NamesIn("target"), std::vector<std::string>{"table"});
    }
}

}  // namespace
