// store.cpp: the records files, their bytes, ranking and the names' code page.
#include "records/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace records {

ScoreRecord ScoreTable[TableSize];
int TableLevel;

namespace {

// "Пусто" in Windows-1251.
constexpr char EmptyName[] = "\xCF\xF3\xF1\xF2\xEE";

// Windows-1251 bytes 0x80 to 0xFF as Unicode. 0x98 is undefined in the code page: it shows as the
// replacement character.
constexpr char16_t HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А to я follow in order
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

void PutInt(unsigned char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(bits >> (8 * k));
}

std::int32_t GetInt(const unsigned char* at) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return static_cast<std::int32_t>(bits);
}

std::size_t NameLength(const char (&name)[NameBytes]) {
    const void* end = std::memchr(name, '\0', NameBytes);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : NameBytes;
}

// Writes text and, where it fits, its zero byte; the rest of the field keeps its bytes.
void CopyName(char (&field)[NameBytes], const char* text, std::size_t length) {
    std::memmove(field, text, length);
    if (length < NameBytes) field[length] = '\0';
}

bool ReadAll(int fd, unsigned char* into, std::size_t want, std::size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = read(fd, into + got, want - got);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* from, std::size_t size, off_t at) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, from + done, size - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SetDefaultTable() {
    for (int i = 0; i < TableSize; ++i) SetDefaultEntry(i);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows the table's name link by link to the file it stands for, which may not exist yet (a
// dangling link names the file a save creates). As the kernel's protected-links rule does, a link
// in a sticky world-writable folder is followed only when it is ours or the folder owner's, on
// every machine alike. False, with errno, when the name cannot be followed.
bool ResolveTable(const std::string& name, std::string& target) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat link;
        if (lstat(path.c_str(), &link) != 0) {
            if (errno != ENOENT) return false;
            target = path;
            return true;
        }
        if (!S_ISLNK(link.st_mode)) {
            target = path;
            return true;
        }
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        const std::string folder = FolderOf(path);
        struct stat holder;
        if (stat(folder.c_str(), &holder) != 0) return false;
        const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
        if (shared && link.st_uid != geteuid() && link.st_uid != holder.st_uid) {
            errno = EACCES;
            return false;
        }
        char text[4096];
        const ssize_t length = readlink(path.c_str(), text, sizeof text - 1);
        if (length < 0) return false;
        text[length] = '\0';
        path = text[0] == '/' ? std::string(text) : folder + "/" + text;
    }
}

// What a table file holds: its first FileBytes bytes and its length. False, with errno, when it
// is missing (ENOENT), no regular file, or cannot be read up to there: a FIFO or a device must not
// hang the game, and a read that fails midway is no short table.
bool ReadTableFile(const std::string& path, unsigned char (&bytes)[FileBytes], std::size_t& got, off_t& length) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool read = fstat(fd, &info) == 0;
    if (read && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        read = false;
    }
    read = read && ReadAll(fd, bytes, sizeof bytes, got);
    const int error = errno;
    close(fd);
    errno = error;
    length = read ? info.st_size : 0;
    return read;
}

// Temporary files are "scoresX.new-" and six letters of mkostemp.
bool IsTemporaryOf(const char* entry, const std::string& table) {
    const std::string prefix = table + ".new-";
    return std::strncmp(entry, prefix.c_str(), prefix.size()) == 0 && std::strlen(entry) == prefix.size() + 6;
}

// A save killed before its rename leaves its temporary file: removed once it is older than any
// save still running could be, and only when it is plainly ours.
void RemoveStaleTemporaries(const std::string& folder, const std::string& table) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    const time_t oldest = time(nullptr) - 60;
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, table)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            info.st_mtime < oldest)
            unlink(path.c_str());
    }
    closedir(listing);
}

// The group a file made in folder gets.
gid_t NewFileGroup(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISGID)) return info.st_gid;
    return getegid();
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is done; a folder that cannot be synced still holds the new table.
    fsync(fd);
    close(fd);
}

// A temporary file beside the real one, synced and renamed over it: the old table stays whole
// until the new one is complete. False, with errno; made tells whether a temporary file could be
// created at all.
bool ReplaceFile(const std::string& path, const std::string& table, mode_t mode,
                 const unsigned char (&bytes)[FileBytes], bool& made) {
    const std::string folder = FolderOf(path);
    std::string temporary = folder + "/" + table + ".new-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    made = fd >= 0;
    if (fd < 0) return false;
    bool done = fchmod(fd, mode) == 0 && WriteAll(fd, bytes, sizeof bytes, 0) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        error = errno;
        done = false;
    }
    if (done && rename(temporary.c_str(), path.c_str()) == 0) {
        SyncFolder(folder);
        return true;
    }
    if (done) error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

// Writes the table over the file's first bytes through fd; when that fails, the old bytes and the
// old length go back, so the file never holds a mixture. A longer file is cut only once the new
// table is safely in: its bytes past the table mean nothing.
bool OverwriteInPlace(int fd, const unsigned char (&bytes)[FileBytes], const unsigned char* old, std::size_t oldBytes,
                      off_t oldLength) {
    if (WriteAll(fd, bytes, sizeof bytes, 0) && fsync(fd) == 0) {
        if (oldLength > FileBytes && ftruncate(fd, FileBytes) == 0) fsync(fd);
        return true;
    }
    const int error = errno;
    WriteAll(fd, old, oldBytes, 0);
    if (oldLength < FileBytes) ftruncate(fd, oldLength);
    fsync(fd);
    errno = error;
    return false;
}

SaveResult Failed(SaveFailure failure) { return SaveResult{failure}; }
SaveResult FailedWith(int error) { return SaveResult{FailureOf(error)}; }

int heldLock = -1;
int lockDepth = 0;

}  // namespace

std::string ScoreFileName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "scores%c", 'a' + level);
    return name;
}

void SetDefaultEntry(int rank) {
    ScoreRecord& entry = ScoreTable[rank];
    CopyName(entry.Name, EmptyName, sizeof EmptyName - 1);
    entry.Points = 120 - 10 * rank;
    entry.Lines = 12 - rank;
    entry.Blocks = 60 - 5 * rank;
}

void EncodeTable(unsigned char (&bytes)[FileBytes]) {
    for (int k = 0; k < TableSize; ++k) {
        unsigned char* at = bytes + RecordBytes * k;
        const ScoreRecord& entry = ScoreTable[k];
        std::memcpy(at, entry.Name, NameBytes);
        PutInt(at + 20, entry.Points);
        PutInt(at + 24, entry.Lines);
        PutInt(at + 28, entry.Blocks);
    }
}

void DecodeTable(const unsigned char* bytes, std::size_t size) {
    const std::size_t whole = size / RecordBytes;
    for (int k = 0; k < TableSize; ++k) {
        if (static_cast<std::size_t>(k) >= whole) {
            // A short file must not leave another level's rows in this table.
            SetDefaultEntry(k);
            continue;
        }
        const unsigned char* at = bytes + RecordBytes * k;
        ScoreRecord& entry = ScoreTable[k];
        std::memcpy(entry.Name, at, NameBytes);
        entry.Points = GetInt(at + 20);
        entry.Lines = GetInt(at + 24);
        entry.Blocks = GetInt(at + 28);
    }
}

SaveFailure FailureOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return SaveFailure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return SaveFailure::NotPermitted;
    case EFBIG: return SaveFailure::TooLarge;
    default: return SaveFailure::WriteError;
    }
}

TableLock::TableLock(bool exclusive) {
    if (lockDepth++ > 0) return;
    // The working folder itself is locked, so no lock file appears beside the tables.
    heldLock = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (heldLock < 0) return;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (flock(heldLock, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // No locks on this file system, or another game holds it too long: go on without.
        if (errno != EWOULDBLOCK || now.tv_sec - start.tv_sec >= 2) break;
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    close(heldLock);
    heldLock = -1;
}

TableLock::~TableLock() {
    if (--lockDepth > 0 || heldLock < 0) return;
    close(heldLock);
    heldLock = -1;
}

void LoadScoreTable() {
    TableLock lock(false);
    const std::string name = ScoreFileName(TableLevel);
    std::string path;
    const bool followed = ResolveTable(name, path);
    RemoveStaleTemporaries(".", name);
    if (followed && FolderOf(path) != ".") RemoveStaleTemporaries(FolderOf(path), name);

    unsigned char bytes[FileBytes];
    std::size_t got = 0;
    off_t length = 0;
    if (followed && ReadTableFile(path, bytes, got, length)) {
        DecodeTable(bytes, got);
        return;
    }
    if (followed && errno == ENOENT) {
        ResetScoreTable();
        if (ReadTableFile(path, bytes, got, length)) {
            DecodeTable(bytes, got);
            return;
        }
    }
    // Neither readable nor creatable, or there but unreadable: the defaults serve in memory only.
    SetDefaultTable();
}

SaveResult SaveScoreTable() {
    TableLock lock(true);
    const std::string name = ScoreFileName(TableLevel);
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    std::string path;
    if (!ResolveTable(name, path)) return FailedWith(errno);

    unsigned char old[FileBytes];
    std::size_t oldBytes = 0;
    off_t oldLength = 0;
    bool made = false;
    if (!ReadTableFile(path, old, oldBytes, oldLength)) {
        if (errno != ENOENT) return Failed(SaveFailure::OldTableUnreadable);
        // No table yet: it appears whole or not at all.
        if (ReplaceFile(path, name, NewFileMode(), bytes, made)) return {};
        return FailedWith(errno);
    }

    // Writable as a plain save would judge it: the kernel's modes and sticky-folder rules decide.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return FailedWith(errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Failed(SaveFailure::OldTableUnreadable);
    }
    // A new file would belong to us and lose the file's other names: such a file is written in place.
    const bool replaceable =
        info.st_uid == geteuid() && info.st_gid == NewFileGroup(FolderOf(path)) && info.st_nlink == 1;
    bool saved = replaceable && ReplaceFile(path, name, info.st_mode & 07777, bytes, made);
    int error = errno;
    // Where no temporary file can be made (a read-only folder, no free inodes) the file itself is
    // still writable.
    if (!saved && !made) {
        saved = OverwriteInPlace(fd, bytes, old, oldBytes, oldLength);
        error = errno;
    }
    close(fd);
    if (saved) return {};
    return FailedWith(error);
}

SaveResult ResetScoreTable() {
    SetDefaultTable();
    return SaveScoreTable();
}

EnterOutcome EnterResult(std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    TableLock lock(true);
    EnterOutcome outcome;
    LoadScoreTable();
    const int rank = RankOf(points);
    if (rank < 0) return outcome;
    outcome.entered = true;
    InsertRecord(rank, name, points, lines, blocks);
    outcome.saved = SaveScoreTable();
    if (!outcome.saved) LoadScoreTable();
    return outcome;
}

int RankOf(std::int32_t points) {
    for (int i = 0; i < TableSize; ++i)
        if (ScoreTable[i].Points < points) return i;
    return -1;
}

void InsertRecord(int rank, std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    for (int j = TableSize - 1; j > rank; --j) {
        ScoreRecord& to = ScoreTable[j];
        const ScoreRecord& from = ScoreTable[j - 1];
        CopyName(to.Name, from.Name, NameLength(from.Name));
        to.Points = from.Points;
        to.Lines = from.Lines;
        to.Blocks = from.Blocks;
    }
    ScoreRecord& entry = ScoreTable[rank];
    CopyName(entry.Name, name.data(), std::min<std::size_t>(name.size(), MaxNameChars));
    entry.Points = points;
    entry.Lines = lines;
    entry.Blocks = blocks;
}

std::string EncodeName(std::string_view utf8) {
    std::string stored;
    std::size_t i = 0;
    while (i < utf8.size() && stored.size() < static_cast<std::size_t>(MaxNameChars)) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        i += valid ? length : std::size_t{1};
        // A broken sequence is one unknown character per byte.
        char byte = '?';
        if (valid && code != 0 && code < 0x80) {
            byte = static_cast<char>(code);
        } else if (valid) {
            for (int k = 0; k < 128; ++k)
                if (HighHalf[k] == code && code != 0xFFFD) byte = static_cast<char>(0x80 + k);
        }
        stored += byte;
    }
    return stored;
}

std::string DecodeName(const ScoreRecord& record) {
    std::string text;
    const std::size_t length = NameLength(record.Name);
    for (std::size_t k = 0; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(record.Name[k]);
        const char32_t code = byte < 0x80 ? byte : HighHalf[byte - 0x80];
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

}  // namespace records
