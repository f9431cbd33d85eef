// store.cpp: the records files, their bytes, ranking and the names' code page.
#include "records/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool WriteAll(int fd, const unsigned char* from, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, from + done, size - done);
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

// Only regular files count: a FIFO or a device under a records name must not hang the game.
int OpenTableForReading(const char* name) {
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Reads the table from name into ScoreTable. False, with errno, when it cannot be opened.
bool ReadTable(const char* name) {
    const int fd = OpenTableForReading(name);
    if (fd < 0) return false;
    unsigned char bytes[FileBytes];
    std::size_t got = 0;
    // A read error midway keeps what arrived; the rest takes the defaults as a short file does.
    ReadAll(fd, bytes, sizeof bytes, got);
    close(fd);
    DecodeTable(bytes, got);
    return true;
}

mode_t NewFileMode(const char* name) {
    struct stat info;
    if (stat(name, &info) == 0) return info.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A temporary file beside the real one, synced and renamed over it: the old table stays whole
// until the new one is complete. Sets madeTemporary when a temporary file could be created.
bool ReplaceFile(const char* name, const unsigned char (&bytes)[FileBytes], bool& madeTemporary) {
    char temporary[64];
    std::snprintf(temporary, sizeof temporary, "%s.new-XXXXXX", name);
    const int fd = mkostemp(temporary, O_CLOEXEC);
    madeTemporary = fd >= 0;
    if (fd < 0) return false;
    const bool written = fchmod(fd, NewFileMode(name)) == 0 && WriteAll(fd, bytes, sizeof bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(temporary, name) == 0) return true;
    unlink(temporary);
    return false;
}

// Where no temporary file can be made (a read-only folder with a writable file), the file is
// written in place, as a plain save would; it is cut to size only once the table is in it.
bool OverwriteInPlace(const char* name, const unsigned char (&bytes)[FileBytes]) {
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool done = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && WriteAll(fd, bytes, sizeof bytes) &&
                ftruncate(fd, FileBytes) == 0 && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    return done;
}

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

void LoadScoreTable() {
    const std::string name = ScoreFileName(TableLevel);
    if (ReadTable(name.c_str())) return;
    const bool missing = errno == ENOENT;
    if (missing) {
        ResetScoreTable();
        if (ReadTable(name.c_str())) return;
    }
    // Neither readable nor creatable, or there but unreadable: the defaults serve in memory only,
    // so an unreadable file is never replaced behind the player's back.
    SetDefaultTable();
}

bool SaveScoreTable() {
    const std::string name = ScoreFileName(TableLevel);
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    bool madeTemporary = false;
    if (ReplaceFile(name.c_str(), bytes, madeTemporary)) return true;
    if (madeTemporary) return false;
    return OverwriteInPlace(name.c_str(), bytes);
}

void ResetScoreTable() {
    SetDefaultTable();
    SaveScoreTable();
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
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        i += valid ? length : 1;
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
