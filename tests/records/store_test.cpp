// store_test.cpp: the records files byte for byte, short and odd files, failing and killed saves,
// ranking and insertion, and the names' code page. Real files in a fresh folder per test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "records/store.h"

using namespace records;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

const char* const Empty = "\xCF\xF3\xF1\xF2\xEE";  // "Пусто"

void Put(Bytes& file, std::size_t at, std::int32_t value) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * k));
}

// One 32-byte record: the name's bytes as given (zero byte included where wanted), then the numbers.
Bytes Record(const std::string& nameField, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    Bytes record(RecordBytes, 0);
    std::memcpy(record.data(), nameField.data(), std::min<std::size_t>(nameField.size(), NameBytes));
    Put(record, 20, points);
    Put(record, 24, lines);
    Put(record, 28, blocks);
    return record;
}

Bytes DefaultFile() {
    Bytes file;
    for (int i = 0; i < 10; ++i) {
        const Bytes r = Record(std::string(Empty) + '\0', 120 - 10 * i, 12 - i, 60 - 5 * i);
        file.insert(file.end(), r.begin(), r.end());
    }
    return file;
}

Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A table whose rows and numbers all differ, with junk after each name's zero byte.
Bytes DistinctFile() {
    Bytes file;
    for (int i = 0; i < 10; ++i) {
        std::string name = "row" + std::to_string(i);
        name += '\0';
        name += "tail" + std::to_string(i);
        const Bytes r = Record(name, 1000 + i, -i, 7 * i);
        file.insert(file.end(), r.begin(), r.end());
    }
    return file;
}

// The ordinary user the permission cases run as, and another one whose files the player may not own.
constexpr uid_t Player = 65534;
constexpr uid_t Other = 65533;

// Permissions mean nothing to root: the player's side of a case runs as an ordinary user, with no
// supplementary group either (root's group 0 would open group-readable files).
bool BecomePlayer() {
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(Player) == 0 && setuid(Player) == 0);
}

// For the rest of a child's life every write past bytes fails with EFBIG, as it does in the game,
// which ignores SIGXFSZ.
void LimitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs body in a child process, as the player where asked, and returns whether it exited 0.
template <class Body>
bool InChild(Body body, bool dropPrivileges) {
    const pid_t child = fork();
    if (child == 0) {
        if (dropPrivileges && !BecomePlayer()) _exit(3);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvanta-records-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        chmod(folder.c_str(), 0777);
        previous = fs::current_path();
        fs::current_path(folder);
        std::memset(ScoreTable, 0, sizeof ScoreTable);
        TableLevel = 1;
    }
    void TearDown() override {
        fs::current_path(previous);
        chmod(folder.c_str(), 0777);
        fs::remove_all(folder);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
    fs::path previous;
};

TEST_F(Store, FirstLoadCreatesOnlyItsLevelsFileWithTheDefaultTable) {
    LoadScoreTable();
    EXPECT_EQ(Files(), std::vector<std::string>{"scoresb"});
    EXPECT_EQ(ReadFile("scoresb"), DefaultFile());
    EXPECT_EQ(DecodeName(ScoreTable[0]), "Пусто");
    EXPECT_EQ(ScoreTable[9].Points, 30);
    EXPECT_EQ(ScoreTable[9].Lines, 3);
    EXPECT_EQ(ScoreTable[9].Blocks, 15);

    TableLevel = 2;
    LoadScoreTable();
    EXPECT_EQ(Files(), (std::vector<std::string>{"scoresb", "scoresc"}));
}

TEST_F(Store, ResetRewritesOnlyItsOwnLevel) {
    WriteFile("scoresa", DistinctFile());
    WriteFile("scoresb", DistinctFile());
    WriteFile("scoresc", DistinctFile());
    TableLevel = 1;
    LoadScoreTable();
    ResetScoreTable();
    EXPECT_EQ(ReadFile("scoresa"), DistinctFile());
    EXPECT_EQ(ReadFile("scoresc"), DistinctFile());
    // "Пусто" is written over the loaded names; what followed their zero bytes stays.
    Bytes expected = DefaultFile();
    const Bytes loaded = DistinctFile();
    for (int i = 0; i < 10; ++i)
        for (int k = 6; k < 20; ++k) expected[32 * i + k] = loaded[32 * i + k];
    EXPECT_EQ(ReadFile("scoresb"), expected);
}

TEST_F(Store, AFileIsTakenAsStoredAndWrittenBackByteForByte) {
    // Ascending points, negative numbers, and junk after every zero byte: nothing is sorted or checked.
    Bytes file;
    for (int i = 0; i < 10; ++i) {
        std::string name = "\xC8\xE2\xE0\xED";  // "Иван"
        name += '\0';
        name += std::string(15, static_cast<char>(0xA0 + i));
        const Bytes r = Record(name, -50 + 10 * i, INT32_MIN + i, INT32_MAX - i);
        file.insert(file.end(), r.begin(), r.end());
    }
    WriteFile("scoresb", file);
    LoadScoreTable();
    EXPECT_EQ(ScoreTable[0].Points, -50);
    EXPECT_EQ(ScoreTable[9].Points, 40);
    EXPECT_EQ(ScoreTable[3].Lines, INT32_MIN + 3);
    EXPECT_EQ(DecodeName(ScoreTable[4]), "Иван");
    fs::remove("scoresb");
    ASSERT_TRUE(SaveScoreTable());
    EXPECT_EQ(ReadFile("scoresb"), file);
}

TEST_F(Store, ShortAndLongFilesFillOnlyWholeRecords) {
    struct Case {
        std::size_t size;
        int wholeRecords;
    };
    for (const Case c : {Case{0, 0}, Case{31, 0}, Case{100, 3}, Case{319, 9}, Case{320, 10}, Case{400, 10}}) {
        SCOPED_TRACE(c.size);
        // The table still holds another level's rows, with junk after their names.
        DecodeTable(DistinctFile().data(), FileBytes);
        Bytes file = DistinctFile();
        for (int i = 0; i < 10; ++i) Put(file, 32 * i + 20, 5000 + i);
        file.resize(c.size, 0x55);
        WriteFile("scoresb", file);

        LoadScoreTable();
        const Bytes before = DistinctFile();
        for (int i = 0; i < 10; ++i) {
            if (i < c.wholeRecords) {
                EXPECT_EQ(ScoreTable[i].Points, 5000 + i);
            } else {
                // The default entry of its rank, never the other level's row.
                EXPECT_EQ(DecodeName(ScoreTable[i]), "Пусто");
                EXPECT_EQ(ScoreTable[i].Points, 120 - 10 * i);
                EXPECT_EQ(ScoreTable[i].Blocks, 60 - 5 * i);
                // An empty file is made whole, and the table is read from it.
                if (c.size > 0) {
                    EXPECT_EQ(std::memcmp(ScoreTable[i].Name + 6, before.data() + 32 * i + 6, 14), 0);
                }
            }
        }
        // Loading never rewrites the file, but for an empty one, which is made whole; the next save does.
        EXPECT_EQ(ReadFile("scoresb"), c.size == 0 ? DefaultFile() : file);
        ASSERT_TRUE(SaveScoreTable());
        EXPECT_EQ(ReadFile("scoresb").size(), 320u);
    }
}

TEST_F(Store, ANameWithoutAZeroByteIsReadAsItsTwentyBytes) {
    Bytes file = DefaultFile();
    std::memcpy(file.data() + 32 * 2, "ABCDEFGHIJKLMNOPQRST", 20);
    WriteFile("scoresb", file);
    LoadScoreTable();
    EXPECT_EQ(DecodeName(ScoreTable[2]), "ABCDEFGHIJKLMNOPQRST");
    // Moving it down copies exactly its twenty bytes, and Points stays Points.
    InsertRecord(0, "x", 500, 1, 2);
    EXPECT_EQ(std::memcmp(ScoreTable[3].Name, "ABCDEFGHIJKLMNOPQRST", 20), 0);
    EXPECT_EQ(ScoreTable[3].Points, 100);
}

TEST_F(Store, TailBytesAfterShortNamesSurviveALoadAnInsertAndASave) {
    Bytes file = DefaultFile();
    const Bytes row0 = Record(std::string("LongerName\0zz", 13), 200, 20, 100);
    const Bytes row1 = Record(std::string("Ab\0QRSTUVWXYZ1234567", 20), 150, 15, 75);
    std::copy(row0.begin(), row0.end(), file.begin());
    std::copy(row1.begin(), row1.end(), file.begin() + 32);
    WriteFile("scoresb", file);
    LoadScoreTable();
    ASSERT_EQ(RankOf(160), 1);
    InsertRecord(1, "Z", 160, 16, 80);
    ASSERT_TRUE(SaveScoreTable());

    Bytes expected = file;
    // Row 1 gets "Z" and its zero byte over "Ab"; the rest of its field stays.
    expected[32 + 0] = 'Z';
    expected[32 + 1] = 0;
    Put(expected, 32 + 20, 160);
    Put(expected, 32 + 24, 16);
    Put(expected, 32 + 28, 80);
    // Row 2 gets "Ab" and its zero byte over "Пусто"; the rest of its field stays.
    const Bytes row2 = Record(std::string("Ab\0\xF2\xEE\0", 6), 150, 15, 75);
    std::copy(row2.begin(), row2.begin() + 32, expected.begin() + 64);
    // Rows 3 to 9 take the rows above them; each old "Пусто" is replaced by an identical one.
    for (int i = 3; i < 10; ++i) {
        Put(expected, 32 * i + 20, 120 - 10 * (i - 1));
        Put(expected, 32 * i + 24, 12 - (i - 1));
        Put(expected, 32 * i + 28, 60 - 5 * (i - 1));
    }
    EXPECT_EQ(ReadFile("scoresb"), expected);
}

TEST_F(Store, ReadOnlyOrVanishedFolderGivesTheDefaultsAndNothingElse) {
    // A vanished folder: nothing can be read or made.
    const fs::path gone = fs::path(folder) / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    DecodeTable(DistinctFile().data(), FileBytes);
    LoadScoreTable();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ScoreTable[i].Points, 120 - 10 * i);
    EXPECT_FALSE(SaveScoreTable());
    fs::current_path(folder);

    // A read-only folder, as an ordinary user.
    chmod(folder.c_str(), 0555);
    EXPECT_TRUE(InChild(
        [&] {
            DecodeTable(DistinctFile().data(), FileBytes);
            LoadScoreTable();
            return ScoreTable[0].Points == 120 && ScoreTable[9].Points == 30 && !SaveScoreTable() &&
                   !fs::exists("scoresb");
        },
        true));
}

TEST_F(Store, AnUnreadableFileIsNeverOverwrittenWithTheDefaults) {
    WriteFile("scoresb", DistinctFile());
    chmod("scoresb", 0200);
    EXPECT_TRUE(InChild(
        [&] {
            LoadScoreTable();
            return ScoreTable[0].Points == 120;
        },
        true));
    chmod("scoresb", 0600);
    EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
}

TEST_F(Store, AWritableFileInAReadOnlyFolderIsStillSaved) {
    WriteFile("scoresb", DistinctFile());
    chmod("scoresb", 0666);
    chmod(folder.c_str(), 0555);
    EXPECT_TRUE(InChild(
        [&] {
            LoadScoreTable();
            InsertRecord(0, "new", 9999, 1, 1);
            return SaveScoreTable();
        },
        true));
    const Bytes saved = ReadFile("scoresb");
    ASSERT_EQ(saved.size(), 320u);
    EXPECT_EQ(std::memcmp(saved.data(), "new", 4), 0);
}

TEST_F(Store, ASaveThatFailsMidwayLeavesTheOldFileWhole) {
    WriteFile("scoresb", DistinctFile());
    // The file size limit stops the new file after 100 bytes.
    EXPECT_TRUE(InChild(
        [&] {
            LimitFileSize(100);
            ResetScoreTable();
            return !SaveScoreTable();
        },
        false));
    EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
    EXPECT_EQ(Files(), std::vector<std::string>{"scoresb"});
}

TEST_F(Store, AKilledSaveLeavesEitherTheOldOrTheNewTable) {
    WriteFile("scoresb", DefaultFile());
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            const Bytes distinct = DistinctFile();
            for (int i = 0;; ++i) {
                if (i % 2 == 0) {
                    std::memset(ScoreTable, 0, sizeof ScoreTable);
                    ResetScoreTable();
                } else {
                    DecodeTable(distinct.data(), FileBytes);
                    SaveScoreTable();
                }
            }
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const Bytes now = ReadFile("scoresb");
        ASSERT_TRUE(now == DefaultFile() || now == DistinctFile())
            << "round " << round << ", " << now.size() << " bytes";
    }
    // Temporary files of killed saves are never read as a table, and the next load removes them
    // once they are old enough that no save can still be writing them; a fresh one stays.
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const std::string& name : Files())
        if (name != "scoresb") utimes(name.c_str(), old);
    WriteFile("scoresb.new-Fresh1", DefaultFile());
    LoadScoreTable();
    EXPECT_TRUE(ScoreTable[0].Points == 120 || ScoreTable[0].Points == 1000);
    EXPECT_EQ(Files(), (std::vector<std::string>{"scoresb", "scoresb.new-Fresh1"}));
}

// What the player's game saw and did with an odd file: the top row it showed and what the save said.
struct Seen {
    std::int32_t shown = 0;
    SaveFailure failure = SaveFailure::None;
};

Seen LoadAndSaveAsPlayer() {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (!BecomePlayer()) _exit(3);
        Seen seen;
        LoadScoreTable();
        seen.shown = ScoreTable[0].Points;
        InsertRecord(0, "new", 5000, 1, 1);
        seen.failure = SaveScoreTable().failure;
        _exit(write(channel[1], &seen, sizeof seen) == sizeof seen ? 0 : 1);
    }
    close(channel[1]);
    Seen seen{-1, SaveFailure::WriteError};
    if (read(channel[0], &seen, sizeof seen) != sizeof seen) seen.shown = -2;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return seen;
}

bool HoldsNewTable(const std::string& path) {
    const Bytes now = ReadFile(path);
    return now.size() == 320u && std::memcmp(now.data(), "new", 4) == 0;
}

struct stat Status(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

TEST_F(Store, OddFilesAreShownAsTheyCanBeReadAndSavedOnlyWhereAPlainSaveWouldBe) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make other users' files";
    fs::create_directory("elsewhere");
    chown("elsewhere", Player, Player);
    const std::int32_t Table = 1000;    // DistinctFile's top row
    const std::int32_t Defaults = 120;  // the default table's
    auto file = [](const char* path, mode_t mode, uid_t owner) {
        WriteFile(path, DistinctFile());
        chown(path, owner, owner);
        chmod(path, mode);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::int32_t shown;
        SaveFailure failure;
        std::function<void()> check;  // the files afterwards
    };
    const Case cases[] = {
        {"a write-protected table of the player's", [&] { file("scoresb", 0444, Player); }, Table,
         SaveFailure::NotPermitted,
         [] {
             EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
             EXPECT_EQ(Status("scoresb").st_mode & 07777, 0444u);
         }},
        {"a table the player may not read", [&] { file("scoresb", 0000, Player); }, Defaults,
         SaveFailure::OldTableUnreadable, [] { EXPECT_EQ(ReadFile("scoresb"), DistinctFile()); }},
        {"another user's private table", [&] { file("scoresb", 0600, Other); }, Defaults,
         SaveFailure::OldTableUnreadable, [] { EXPECT_EQ(ReadFile("scoresb"), DistinctFile()); }},
        {"root's readable table in the player's folder", [&] { file("scoresb", 0644, 0); }, Table,
         SaveFailure::NotPermitted,
         [] {
             EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
             EXPECT_EQ(Status("scoresb").st_uid, 0u);
         }},
        {"another user's table open to all: written in place, still theirs", [&] { file("scoresb", 0666, Other); },
         Table, SaveFailure::None,
         [] {
             EXPECT_TRUE(HoldsNewTable("scoresb"));
             EXPECT_EQ(Status("scoresb").st_uid, Other);
             EXPECT_EQ(Status("scoresb").st_mode & 07777, 0666u);
         }},
        {"a link to a table in another folder",
         [&] {
             file("elsewhere/table", 0640, Player);
             symlink("elsewhere/table", "scoresb");
         },
         Table, SaveFailure::None,
         [] {
             EXPECT_TRUE(S_ISLNK(Status("scoresb").st_mode));
             EXPECT_TRUE(HoldsNewTable("elsewhere/table"));
             EXPECT_EQ(Status("elsewhere/table").st_mode & 07777, 0640u);
         }},
        {"a dangling link", [] { symlink("elsewhere/new", "scoresb"); }, Defaults, SaveFailure::None,
         [] {
             EXPECT_TRUE(S_ISLNK(Status("scoresb").st_mode));
             EXPECT_TRUE(HoldsNewTable("elsewhere/new"));
         }},
        {"a hard link: written in place, so both names keep one table",
         [&] {
             file("elsewhere/hard", 0644, Player);
             link("elsewhere/hard", "scoresb");
         },
         Table, SaveFailure::None,
         [] {
             EXPECT_EQ(Status("scoresb").st_nlink, 2u);
             EXPECT_TRUE(HoldsNewTable("elsewhere/hard"));
         }},
        {"a folder in the table's place", [] { fs::create_directory("scoresb"); }, Defaults,
         SaveFailure::OldTableUnreadable, [] { EXPECT_TRUE(fs::is_directory("scoresb")); }},
        {"a FIFO in the table's place", [] { mkfifo("scoresb", 0666); }, Defaults, SaveFailure::OldTableUnreadable,
         [] { EXPECT_TRUE(S_ISFIFO(Status("scoresb").st_mode)); }},
        {"a table whose read fails midway", [] { symlink("/proc/self/mem", "scoresb"); }, Defaults,
         SaveFailure::OldTableUnreadable, [] { EXPECT_TRUE(S_ISLNK(Status("scoresb").st_mode)); }},
        {"a writable table in a read-only folder",
         [&] {
             file("scoresb", 0666, Player);
             chmod(".", 0555);
         },
         Table, SaveFailure::None, [] { EXPECT_TRUE(HoldsNewTable("scoresb")); }},
        {"another user's table in a shared sticky folder",
         [&] {
             chmod(".", 01777);
             file("scoresb", 0644, Other);
         },
         Table, SaveFailure::NotPermitted, [] { EXPECT_EQ(ReadFile("scoresb"), DistinctFile()); }},
        {"another user's link in a shared sticky folder is not followed",
         [&] {
             chmod(".", 01777);
             file("elsewhere/table", 0666, Player);
             symlink("elsewhere/table", "scoresb");
             lchown("scoresb", Other, Other);
         },
         Defaults, SaveFailure::NotPermitted, [] { EXPECT_EQ(ReadFile("elsewhere/table"), DistinctFile()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(".", 0777);
        for (const char* name : {"scoresb", "elsewhere/table", "elsewhere/new", "elsewhere/hard"}) {
            if (fs::is_directory(fs::symlink_status(name))) fs::remove(name);
            unlink(name);
        }
        c.make();
        const Seen seen = LoadAndSaveAsPlayer();
        EXPECT_EQ(seen.shown, c.shown);
        EXPECT_EQ(seen.failure, c.failure);
        chmod(".", 0777);
        c.check();
    }
}

TEST_F(Store, AWriteThatFailsInPlaceLeavesTheOldBytesAndLength) {
    // No temporary file can be made in a read-only folder, so the table is written over the old
    // one, and the file-size limit stops it after 100 bytes.
    for (const std::size_t size : {std::size_t{64}, std::size_t{320}}) {
        SCOPED_TRACE(size);
        Bytes old = DistinctFile();
        old.resize(size);
        WriteFile("scoresb", old);
        chown("scoresb", Player, Player);
        chmod("scoresb", 0666);
        chmod(".", 0555);
        EXPECT_TRUE(InChild(
            [&] {
                LimitFileSize(100);
                LoadScoreTable();
                InsertRecord(0, "new", 5000, 1, 1);
                return SaveScoreTable().failure == SaveFailure::TooLarge;
            },
            true));
        chmod(".", 0777);
        EXPECT_EQ(ReadFile("scoresb"), old);
    }
}

TEST_F(Store, AKilledInPlaceSaveUnderASmallSizeLimitLeavesTheOldTable) {
    // The read-only folder makes the save write in place, and the limit would stop the write after
    // 100 bytes: whenever the save is killed, the file holds exactly the old table.
    WriteFile("scoresb", DistinctFile());
    chown("scoresb", Player, Player);
    chmod("scoresb", 0666);
    chmod(".", 0555);
    const std::string player = std::to_string(Player);
    // Each write in turn held back for a second, and the save killed as soon as the file changes
    // (or once it has ended by itself, having told its failure).
    const bool traced = std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
    for (int held = 1; traced && held <= 3; ++held) {
        SCOPED_TRACE(held);
        const std::string when = "inject=pwrite64:delay_exit=1000000:when=" + std::to_string(held);
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            // The leak checker cannot work under a tracer.
            const char* options = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
            execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e", when.c_str(),
                   MORVANTA_SAVE_IN_PLACE, folder.c_str(), player.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool ended = false;
        while (!ended && ReadFile("scoresb") == DistinctFile()) ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) {
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
        if (ended) {
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SaveFailure::TooLarge));
        }
    }
    if (!traced) std::printf("strace cannot run here: only the random kills are tried\n");
    // And killed at random instants.
    std::mt19937 random(11);
    for (int round = 0; round < 100; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            if (!BecomePlayer()) _exit(3);
            LimitFileSize(100);
            for (;;) {
                LoadScoreTable();
                InsertRecord(0, "new", 5000, 1, 1);
                SaveScoreTable();
            }
        }
        usleep(std::uniform_int_distribution<int>(0, 2000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_EQ(ReadFile("scoresb"), DistinctFile()) << "round " << round;
    }
    chmod(".", 0777);
}

TEST_F(Store, AResultIsRankedAgainstTheTableAsAnotherGameLeftIt) {
    LoadScoreTable();
    // Game A waits for its player's name; game B, in the same folder, holds the lock while it
    // saves its record, which it does once A's player has closed the dialog.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = fork();
    if (other == 0) {
        TableLock lock(true);
        LoadScoreTable();
        char byte = 0;
        if (!lock.Held() || write(ready[1], "!", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(1);
        InsertRecord(0, "B", 700, 7, 7);
        _exit(SaveScoreTable() ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    ASSERT_EQ(write(go[1], "!", 1), 1);
    const EnterOutcome outcome = EnterResult("A", 600, 6, 6);
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.saved);
    const Bytes saved = ReadFile("scoresb");
    EXPECT_EQ(std::memcmp(saved.data(), "B", 2), 0);
    EXPECT_EQ(std::memcmp(saved.data() + 32, "A", 2), 0);

    // A result that no longer beats an entry once the table is read again is not entered.
    for (int i = 0; i < 10; ++i) InsertRecord(0, "C", 900, 9, 9);
    ASSERT_TRUE(SaveScoreTable());
    DecodeTable(DefaultFile().data(), FileBytes);
    EXPECT_FALSE(EnterResult("late", 500, 5, 5).entered);
    EXPECT_EQ(ScoreTable[9].Points, 900);
}

TEST(SaveFailures, EachErrnoTellsItsReason) {
    struct Case {
        int error;
        SaveFailure failure;
    };
    for (const Case c : {Case{ENOSPC, SaveFailure::NoSpace}, Case{EDQUOT, SaveFailure::NoSpace},
                         Case{EACCES, SaveFailure::NotPermitted}, Case{EPERM, SaveFailure::NotPermitted},
                         Case{EROFS, SaveFailure::NotPermitted}, Case{EFBIG, SaveFailure::TooLarge},
                         Case{EIO, SaveFailure::WriteError}, Case{ELOOP, SaveFailure::WriteError}})
        EXPECT_EQ(FailureOf(c.error), c.failure) << c.error;
}

TEST_F(Store, ARecordFileThatIsNotARegularFileDoesNotHang) {
    ASSERT_EQ(mkfifo("scoresb", 0666), 0);
    LoadScoreTable();
    EXPECT_EQ(ScoreTable[0].Points, 120);
}

TEST_F(Store, ResultsRankBelowEqualPoints) {
    LoadScoreTable();
    struct Case {
        std::int32_t points;
        int rank;
    };
    for (const Case c :
         {Case{31, 9}, Case{30, -1}, Case{-5, -1}, Case{120, 1}, Case{121, 0}, Case{111, 1}, Case{110, 2}})
        EXPECT_EQ(RankOf(c.points), c.rank) << c.points;
}

TEST_F(Store, InsertingMovesTheRowsBelowDownAndDropsTheLast) {
    LoadScoreTable();
    InsertRecord(1, "\xC8\xE2\xE0\xED", 120, 9, 44);
    EXPECT_EQ(ScoreTable[0].Points, 120);
    EXPECT_EQ(DecodeName(ScoreTable[0]), "Пусто");
    EXPECT_EQ(DecodeName(ScoreTable[1]), "Иван");
    EXPECT_EQ(ScoreTable[1].Lines, 9);
    EXPECT_EQ(ScoreTable[2].Points, 110);
    EXPECT_EQ(ScoreTable[9].Points, 40);

    InsertRecord(0, "best", 900, 60, 300);
    EXPECT_EQ(DecodeName(ScoreTable[0]), "best");
    EXPECT_EQ(ScoreTable[1].Points, 120);
    EXPECT_EQ(DecodeName(ScoreTable[2]), "Иван");
    EXPECT_EQ(ScoreTable[9].Points, 50);

    InsertRecord(9, "", 41, 0, 0);
    EXPECT_EQ(DecodeName(ScoreTable[9]), "");
    EXPECT_EQ(ScoreTable[8].Points, 60);
}

TEST(Names, TypedTextIsStoredInTheCodePage) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case c : {
             Case{"", ""},
             Case{"Иван", "\xC8\xE2\xE0\xED"},
             Case{"Ёж №1 «Ї» €", "\xA8\xE6 \xB9\x31 \xAB\xAF\xBB \x88"},
             Case{"Łukasz", "?ukasz"},           // no Ł in the code page
             Case{"日本", "??"},                 // one '?' per character, not per byte
             Case{"a\xF0\x9F\x99\x82z", "a?z"},  // a character outside the basic plane
             Case{"\xFF\xC3x", "??x"},           // broken UTF-8: one '?' per byte
             Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqr"},
             Case{"ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ", "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"},
         })
        EXPECT_EQ(EncodeName(c.typed), c.stored) << c.typed;
}

TEST_F(Store, ADeviceInTheTablesPlaceIsNeitherReadNorReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a device node";
    // The null device's node: reading it gives nothing, writing it keeps nothing. One of the
    // player's own would be renamed over like a table of theirs if it were taken for one.
    const dev_t null = makedev(1, 3);
    for (const uid_t owner : {Player, uid_t{0}}) {
        SCOPED_TRACE(owner);
        unlink("scoresb");
        ASSERT_EQ(mknod("scoresb", S_IFCHR | 0666, null), 0);
        chown("scoresb", owner, owner);
        chmod("scoresb", 0666);
        const Seen seen = LoadAndSaveAsPlayer();
        EXPECT_EQ(seen.shown, 120);
        EXPECT_EQ(seen.failure, SaveFailure::OldTableUnreadable);
        EXPECT_TRUE(S_ISCHR(Status("scoresb").st_mode));
        EXPECT_EQ(Status("scoresb").st_rdev, null);
        EXPECT_EQ(Files(), std::vector<std::string>{"scoresb"});
    }
}

TEST_F(Store, AnInPlaceSaveOverALongerFileLeavesExactlyTheTable) {
    // A second name makes the save write in place; what lay past the table must go, as it goes
    // when a file is replaced.
    Bytes old = DistinctFile();
    old.resize(500, 0x55);
    WriteFile("scoresb", old);
    ASSERT_EQ(link("scoresb", "second"), 0);
    LoadScoreTable();
    InsertRecord(0, "new", 5000, 1, 1);
    ASSERT_TRUE(SaveScoreTable());
    EXPECT_EQ(Status("scoresb").st_nlink, 2u);
    for (const char* name : {"scoresb", "second"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(HoldsNewTable(name));
        EXPECT_EQ(ReadFile(name).size(), 320u);
    }
}

TEST_F(Store, AFileSizeLimitOfExactlyATableStillLetsItBeSaved) {
    struct Case {
        const char* what;
        rlim_t limit;
        bool inPlace;  // a second name makes the save write over the file itself
        SaveFailure failure;
    };
    for (const Case c :
         {Case{"replaced at 320", 320, false, SaveFailure::None}, Case{"in place at 320", 320, true, SaveFailure::None},
          Case{"replaced at 319", 319, false, SaveFailure::TooLarge},
          Case{"in place at 319", 319, true, SaveFailure::TooLarge}}) {
        SCOPED_TRACE(c.what);
        unlink("second");
        WriteFile("scoresb", DistinctFile());
        if (c.inPlace) {
            ASSERT_EQ(link("scoresb", "second"), 0);
        }
        EXPECT_TRUE(InChild(
            [&] {
                LimitFileSize(c.limit);
                LoadScoreTable();
                InsertRecord(0, "new", 5000, 1, 1);
                return SaveScoreTable().failure == c.failure;
            },
            false));
        if (c.failure == SaveFailure::None) {
            EXPECT_TRUE(HoldsNewTable("scoresb"));
        } else {
            EXPECT_EQ(ReadFile("scoresb"), DistinctFile());
        }
        EXPECT_EQ(Files().size(), c.inPlace ? 2u : 1u);
    }
}

TEST_F(Store, ALoadRemovesOnlyItsLevelsOwnTemporariesBesideTheTableAndInTheWorkingFolder) {
    // The table is reached through a link, so a save's temporary files are made beside it, in
    // another folder; killed saves of the working folder's own table left theirs here.
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/table", DistinctFile());
    symlink("elsewhere/table", "scoresb");
    const char* const names[] = {
        "scoresb.new-Abc123", "scoresb.new-Abc1234",          "scoresb.new-Abc12",
        "scoresc.new-Abc123", "elsewhere/scoresb.new-Xyz789", "elsewhere/scoresb.new-Xyz7890",
    };
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const char* name : names) {
        WriteFile(name, DefaultFile());
        utimes(name, old);
    }
    LoadScoreTable();
    EXPECT_EQ(ScoreTable[0].Points, 1000);
    EXPECT_EQ(Files(), (std::vector<std::string>{"elsewhere", "scoresb", "scoresb.new-Abc12", "scoresb.new-Abc1234",
                                                 "scoresc.new-Abc123"}));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator("elsewhere")) beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"scoresb.new-Xyz7890", "table"}));
}

TEST_F(Store, LinksAreFollowedAsFarAsTheKernelFollowsThemAndALoopEnds) {
    // Forty links, the most the kernel follows on one lookup, from scoresb to the table.
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/table", DistinctFile());
    constexpr int Links = 40;
    for (int k = 0; k < Links; ++k) {
        const std::string from = k == 0 ? "scoresb" : "chain" + std::to_string(k);
        const std::string to = k == Links - 1 ? "elsewhere/table" : "chain" + std::to_string(k + 1);
        ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
    }
    ASSERT_EQ(ReadFile("scoresb"), DistinctFile()) << "the kernel itself does not follow " << Links << " links";
    LoadScoreTable();
    EXPECT_EQ(ScoreTable[0].Points, 1000);
    InsertRecord(0, "new", 5000, 1, 1);
    EXPECT_TRUE(SaveScoreTable());
    EXPECT_TRUE(HoldsNewTable("elsewhere/table"));
    EXPECT_TRUE(S_ISLNK(Status("scoresb").st_mode));

    // Two links that lead to each other: the defaults show, the save fails, nothing is made.
    TableLevel = 0;
    symlink("loop", "scoresa");
    symlink("scoresa", "loop");
    const std::vector<std::string> before = Files();
    DecodeTable(DistinctFile().data(), FileBytes);
    LoadScoreTable();
    EXPECT_EQ(ScoreTable[0].Points, 120);
    EXPECT_FALSE(SaveScoreTable());
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(S_ISLNK(Status("scoresa").st_mode));
}

// The exit status of save_in_place run as the player with no size limit, under strace with
// these options, or -1 when strace cannot run here.
int SaveTraced(const std::string& folder, const std::vector<std::string>& options) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The leak checker cannot work under a tracer.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        std::vector<std::string> words = {"strace", "-f", "-qq", "-o", "/dev/null"};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {MORVANTA_SAVE_IN_PLACE, folder, std::to_string(Player), "0"});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("strace", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST_F(Store, AnInPlaceWriteThatCannotBeSyncedPutsTheOldBytesAndLengthBack) {
    // A second name makes the save write in place. The new table is written whole over the old
    // bytes, and then the disk refuses to keep it: the old bytes and length must come back.
    for (const std::size_t size : {std::size_t{64}, std::size_t{320}, std::size_t{500}}) {
        SCOPED_TRACE(size);
        unlink("second");
        Bytes old = DistinctFile();
        old.resize(size, 0x55);
        WriteFile("scoresb", old);
        chown("scoresb", Player, Player);
        ASSERT_EQ(link("scoresb", "second"), 0);
        const int status = SaveTraced(folder, {"-e", "trace=fsync", "-e", "inject=fsync:error=ENOSPC:when=1"});
        if (status == -1) {
            GTEST_SKIP() << "strace cannot run here";
        }
        EXPECT_EQ(status, static_cast<int>(SaveFailure::NoSpace));
        EXPECT_EQ(ReadFile("scoresb"), old);
        EXPECT_EQ(Files(), (std::vector<std::string>{"scoresb", "second"}));
    }
    // Nothing injected, the same save is done.
    EXPECT_EQ(SaveTraced(folder, {"-e", "trace=fsync"}), 0);
    EXPECT_TRUE(HoldsNewTable("scoresb"));
}

}  // namespace
