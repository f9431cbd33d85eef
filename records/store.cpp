// store.cpp: the records tables, their bytes, ranking and the names' code page; the files
// themselves are table_file's.
#include "records/store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace records {

// Keeps one level's table in memory and moves it between ScoreTable and the file TableLevel picks,
// so TableLevel must be set before a load or save. Loading reads bytes and decodes them into rows;
// saving encodes the rows and writes them. EnterResult runs load, rank, insert and save under one
// outer TableLock while the functions it calls take their own inside it. Names stay in
// Windows-1251 in the rows and are converted from and to UTF-8 by EncodeName and DecodeName.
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

// Shifts work on the value, not on memory, so the host's byte order does not matter: 300 (0x12C)
// is written as 2C 01 00 00.
void PutInt(unsigned char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(bits >> (8 * k));
}

std::int32_t GetInt(const unsigned char* at) {
    std::uint32_t bits = 0;
    // Widened before the shift: a byte of 0x80 or more would otherwise be shifted into the sign
    // bit of an int.
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return static_cast<std::int32_t>(bits);
}

// The search is bounded because a name read from a file may fill all twenty bytes with no zero;
// strlen would run on into Points.
std::size_t NameLength(const char (&name)[NameBytes]) {
    const void* end = std::memchr(name, '\0', NameBytes);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : NameBytes;
}

// Writes text and, where it fits, its zero byte; the rest of the field keeps its bytes.
void CopyName(char (&field)[NameBytes], const char* text, std::size_t length) {
    // length must not exceed NameBytes, which is not checked here: callers pass the default name's
    // length, a NameLength result or at most MaxNameChars.
    std::memmove(field, text, length);
    if (length < NameBytes) field[length] = '\0';
}

void SetDefaultTable() {
    for (int i = 0; i < TableSize; ++i) SetDefaultEntry(i);
}

SaveResult Failed(SaveFailure failure) { return SaveResult{failure}; }

// The numbers of the default table's entry at rank.
void SetDefaultNumbers(ScoreRecord& entry, int rank) {
    entry.Points = 120 - 10 * rank;
    entry.Lines = 12 - rank;
    entry.Blocks = 60 - 5 * rank;
}

void EncodeRecord(const ScoreRecord& entry, unsigned char* at) {
    std::memcpy(at + NameOffset, entry.Name, NameBytes);
    PutInt(at + PointsOffset, entry.Points);
    PutInt(at + LinesOffset, entry.Lines);
    PutInt(at + BlocksOffset, entry.Blocks);
}

// The default table's bytes, the names' fields zero after "Пусто", as a new file holds them.
void EncodeDefaults(unsigned char (&bytes)[FileBytes]) {
    for (int k = 0; k < TableSize; ++k) {
        ScoreRecord entry{};
        CopyName(entry.Name, EmptyName, sizeof EmptyName - 1);
        SetDefaultNumbers(entry, k);
        EncodeRecord(entry, bytes + RecordBytes * k);
    }
}

}  // namespace

// Level 0 gives 'a', 1 'b' and 2 'c'; the level is not range-checked.
std::string ScoreFileName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "scores%c", 'a' + level);
    return name;
}

void SetDefaultEntry(int rank) {
    ScoreRecord& entry = ScoreTable[rank];
    CopyName(entry.Name, EmptyName, sizeof EmptyName - 1);
    SetDefaultNumbers(entry, rank);
}

void EncodeTable(unsigned char (&bytes)[FileBytes]) {
    for (int k = 0; k < TableSize; ++k) EncodeRecord(ScoreTable[k], bytes + RecordBytes * k);
}

void DecodeTable(const unsigned char* bytes, std::size_t size) {
    // Division drops a partial record at the end: 100 bytes give 3 whole records, the last 4 bytes
    // are ignored and rows 3 to 9 become defaults.
    const std::size_t whole = size / RecordBytes;
    for (int k = 0; k < TableSize; ++k) {
        if (static_cast<std::size_t>(k) >= whole) {
            // A short file must not leave another level's rows in this table.
            SetDefaultEntry(k);
            continue;
        }
        const unsigned char* at = bytes + RecordBytes * k;
        ScoreRecord& entry = ScoreTable[k];
        std::memcpy(entry.Name, at + NameOffset, NameBytes);
        entry.Points = GetInt(at + PointsOffset);
        entry.Lines = GetInt(at + LinesOffset);
        entry.Blocks = GetInt(at + BlocksOffset);
    }
}

void LoadScoreTable() {
    TableLock lock(false);
    const std::string name = ScoreFileName(TableLevel);
    unsigned char bytes[FileBytes];
    std::size_t got = 0;
    const bool read = ReadTableFile(name, bytes, sizeof bytes, got);
    const bool missing = !read && errno == ENOENT;
    // A table that holds only the beginning of the defaults is a creation that was killed or ran
    // out of space before its end: it is made whole like a missing one.
    unsigned char defaults[FileBytes];
    EncodeDefaults(defaults);
    const bool unfinished = read && got < FileBytes && std::memcmp(bytes, defaults, got) == 0;
    if (read && !unfinished) {
        DecodeTable(bytes, got);
        return;
    }
    if (missing || unfinished) {
        // Made only while the name is still missing or unfinished, never over a table that another
        // game made meanwhile: whatever is there afterwards is read.
        CreateTableFile(name, defaults, sizeof defaults);
        if (ReadTableFile(name, bytes, sizeof bytes, got)) {
            DecodeTable(bytes, got);
            return;
        }
    }
    // Neither readable nor creatable, or there but unreadable: the defaults serve in memory only,
    // and the next change tries to make the file again and tells why it could not.
    SetDefaultTable();
}

SaveResult SaveScoreTable() {
    TableLock lock(true);
    if (!lock.Held()) return Failed(lock.Failure());
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    return Failed(WriteTableFile(ScoreFileName(TableLevel), bytes, sizeof bytes));
}

SaveResult ResetScoreTable() {
    // The rows in memory become defaults even when the save fails; a caller that wants the file's
    // rows back must load again.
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
    if (!lock.Held()) {
        // Another program holds the table, or its lock could not be taken: a save now could lose
        // that program's record or this one.
        outcome.saved = Failed(lock.Failure());
        return outcome;
    }
    InsertRecord(rank, name, points, lines, blocks);
    outcome.saved = SaveScoreTable();
    if (!outcome.saved) LoadScoreTable();
    return outcome;
}

// The comparison is strict, so a tie goes below the older entry. In the default table 120 points
// enter at rank 1, 31 at rank 9, and 30 not at all.
int RankOf(std::int32_t points) {
    for (int i = 0; i < TableSize; ++i)
        if (ScoreTable[i].Points < points) return i;
    return -1;
}

void InsertRecord(int rank, std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    // Runs from the bottom up so that each row is copied before it is overwritten. At rank 9
    // nothing moves and the last row is simply replaced. rank must be 0 to 9: RankOf's -1 has to
    // be caught before the call.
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
        // Length of the UTF-8 sequence, told by the lead byte's top bits; 0 marks a byte that
        // cannot start one, such as a stray continuation byte.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // Keeps the lead byte's payload bits; each continuation byte adds six more. D0 90 gives
        // 0x10, then 0x410, found at HighHalf[0x40] and stored as 0xC0.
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
        // A zero character falls through to '?', since a stored zero byte would end the name
        // early.
        if (valid && code != 0 && code < 0x80) {
            byte = static_cast<char>(code);
        } else if (valid) {
            // U+FFFD is left out because it stands in the table for the undefined byte 0x98; it is
            // stored as '?'.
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
        // Table values all lie below 0x10000, so three UTF-8 bytes are enough: 0xC0 becomes 0x410
        // and D0 90, 0xB9 becomes 0x2116 and E2 84 96.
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
