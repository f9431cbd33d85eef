// store.h: the records tables: ten results per difficulty, one 320-byte file each, one table in
// memory holding whichever level was loaded last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/table_file.h"

namespace records {

constexpr int TableSize = 10;
constexpr int NameBytes = 20;
constexpr int RecordBytes = 32;
constexpr int FileBytes = TableSize * RecordBytes;
// Where a record's fields lie in its 32 bytes.
constexpr int NameOffset = 0;
constexpr int PointsOffset = 20;
constexpr int LinesOffset = 24;
constexpr int BlocksOffset = 28;
// What the name dialog lets the player type, one byte each in the file.
constexpr int MaxNameChars = 18;

// One row of a table. Name is Windows-1251 text ended by a zero byte; the bytes after it mean
// nothing but are kept as they are, so a file comes back byte for byte.
struct ScoreRecord {
    char Name[NameBytes];
    std::int32_t Points;
    std::int32_t Lines;
    std::int32_t Blocks;
};

// Zero-filled at start; every reader loads the level it wants first.
extern ScoreRecord ScoreTable[TableSize];
// 0 Easy, 1 Normal, 2 Hard: picks the file that LoadScoreTable and SaveScoreTable use.
extern int TableLevel;

// "scoresa", "scoresb" or "scoresc", in the working folder.
std::string ScoreFileName(int level);

struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    explicit operator bool() const { return failure == SaveFailure::None; }
};

// Makes ScoreTable hold the current level's file (ReadTableFile). A missing file, or one that
// holds only the beginning of the default table (a creation cut short), is given the default table
// (CreateTableFile), only while it is still so: a table another game made meanwhile is read
// instead. Records the file lacks, and a file that cannot be read at all, give the default entries
// of their ranks in memory; a file that cannot be read is never saved over. Goes on without the
// lock when another program holds it too long.
void LoadScoreTable();
// Replaces the current level's file with ScoreTable (WriteTableFile), under the table's exclusive
// lock: when another program holds the lock too long nothing is written and the result says
// Locked, and when the lock cannot be taken it says why. On failure the old file is whole, or the
// result says it may hold the new table (MayHoldNew).
SaveResult SaveScoreTable();
// Puts the default table into ScoreTable and saves it.
SaveResult ResetScoreTable();

// A finished game's result entered into the current level's table as the file holds it now: the
// table is loaded again, ranked again and saved, all under the table's lock, so that a record
// another game saved meanwhile is kept. Without the lock nothing is saved (Locked, or why the lock
// could not be taken). After a failed save ScoreTable holds the file again.
struct EnterOutcome {
    bool entered = false;  // the result still beat an entry
    SaveResult saved;
};
EnterOutcome EnterResult(std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks);

// Entry rank of the default table: "Пусто", 120 - 10 rank, 12 - rank, 60 - 5 rank. Only the name's
// bytes up to its zero byte are written, as a copied name writes them.
void SetDefaultEntry(int rank);

// The file's bytes from ScoreTable, field by field, little-endian.
void EncodeTable(unsigned char (&bytes)[FileBytes]);
// ScoreTable from a file's first size bytes: whole records only, the rest default entries.
void DecodeTable(const unsigned char* bytes, std::size_t size);

// Where a result with these points enters: the first row with fewer points, or -1 for none.
int RankOf(std::int32_t points);
// Moves rows rank.. down one (the last drops out) and writes the result at rank under name, the
// Windows-1251 bytes of EncodeName.
void InsertRecord(int rank, std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks);

// A typed name (UTF-8) as stored: Windows-1251, one '?' for each character the code page lacks,
// at most MaxNameChars bytes.
std::string EncodeName(std::string_view utf8);
// A stored name as UTF-8 text: the bytes up to its zero byte, or all twenty when it has none.
std::string DecodeName(const ScoreRecord& record);

}  // namespace records
