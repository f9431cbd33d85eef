// store.h: the records tables: ten results per difficulty, one 320-byte file each, one table in
// memory holding whichever level was loaded last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace records {

constexpr int TableSize = 10;
constexpr int NameBytes = 20;
constexpr int RecordBytes = 32;
constexpr int FileBytes = TableSize * RecordBytes;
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

// Why a table was not saved. OldTableUnreadable: the file is there but could not be read to its
// end (or is no regular file), so saving would lose the entries it holds.
enum class SaveFailure { None, NoSpace, NotPermitted, TooLarge, OldTableUnreadable, WriteError };

struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    explicit operator bool() const { return failure == SaveFailure::None; }
};

// The failure an errno of a failed write stands for.
SaveFailure FailureOf(int error);

// Makes ScoreTable hold the current level's file. A missing file is created with the default
// table first. Records the file lacks, and a file that cannot be read at all, give the default
// entries of their ranks in memory; a file that cannot be read is never saved over. Removes the
// level's temporary files that killed saves left behind.
void LoadScoreTable();
// Replaces the current level's file with ScoreTable: atomically beside the file where the folder
// allows it and the file's owner, group and links would survive, else in place with the old bytes
// put back on failure. A symbolic link is followed to the file it names. On failure the old file
// is whole and the result says why.
SaveResult SaveScoreTable();
// Puts the default table into ScoreTable and saves it.
SaveResult ResetScoreTable();

// A finished game's result entered into the current level's table as the file holds it now: the
// table is loaded again, ranked again and saved, all under the folder's lock, so that a record
// another game saved meanwhile is kept. After a failed save ScoreTable holds the file again.
struct EnterOutcome {
    bool entered = false;  // the result still beat an entry
    SaveResult saved;
};
EnterOutcome EnterResult(std::string_view name, std::int32_t points, std::int32_t lines, std::int32_t blocks);

// Holds the working folder's lock while it lives: shared for reading, exclusive for changing a
// table, waiting about two seconds at most. Where the file system has no locks it holds nothing.
// Inside a held lock, further ones are no-ops.
class TableLock {
public:
    explicit TableLock(bool exclusive);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
};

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
