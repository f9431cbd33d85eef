// records_input.cpp: the records store fed arbitrary files, names and results.
#include "tests/fuzz/records_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "records/store.h"

namespace fuzz_testing {

namespace {

using namespace records;

// Keeps table files small: a length taken from the stream is reduced modulo this, so a file has 0
// to 399 bytes.
constexpr std::size_t MaxFileBytes = 400;

// Reads the input front to back. at_ never passes size_, since Next stops at the end and Take
// clamps, so size_ - at_ cannot wrap. The views it hands out point into the caller's buffer and
// last only as long as that does.
class Stream {
public:
    Stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Yields 0 once the input is used up, so even an empty input plays through with fixed values.
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    // Low byte first: 01 02 00 00 gives 513 and FF FF FF FF gives -1, so results may be negative.
    // The bits gather in an unsigned value because a shift into the sign bit of a signed one could
    // overflow.
    std::int32_t NextInt() {
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(Next()) << (8 * k);
        return static_cast<std::int32_t>(bits);
    }
    // Up to n bytes, fewer when the stream runs out.
    std::string_view Take(std::size_t n) {
        n = std::min(n, size_ - at_);
        const std::string_view taken(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return taken;
    }
    std::string_view Rest() { return Take(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool WriteWholeFile(const std::string& name, std::string_view bytes) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // A short write counts as failure. close stands first in the condition so that the descriptor
    // is released even then.
    return close(fd) == 0 && written;
}

// A file that cannot be opened reads as empty, so a caller comparing against a table's bytes sees
// a mismatch.
std::string ReadWholeFile(const std::string& name) {
    std::string bytes;
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[512];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

std::string TableBytes() {
    unsigned char bytes[FileBytes];
    EncodeTable(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A name that fills its field has no terminating zero, so the search is bounded by NameBytes and
// the whole field is then the name. The view points into the record and changes with it.
std::string_view NameOf(const ScoreRecord& record) {
    const void* end = std::memchr(record.Name, '\0', NameBytes);
    return {record.Name, end ? static_cast<std::size_t>(static_cast<const char*>(end) - record.Name) : NameBytes};
}

// Sequences of one to three bytes are enough, as every Windows-1251 character lies below U+10000.
// A zero byte is refused, and so is a continuation byte in lead position.
bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        if (length == 0 || lead == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// "Пусто" and the numbers of rank's default entry.
bool IsDefaultEntry(const ScoreRecord& record, int rank) {
    // Rank 0 holds 120, 12 and 60, rank 1 holds 110, 11 and 55. Bytes after the name's terminator
    // are not looked at here.
    return NameOf(record) == "\xCF\xF3\xF1\xF2\xEE" && record.Points == 120 - 10 * rank && record.Lines == 12 - rank &&
           record.Blocks == 60 - 5 * rank;
}

// What the records window shows of each name is its text decoded: valid UTF-8 that encodes back to
// the stored bytes, but for the one byte the code page lacks and the dialog's length limit.
const char* CheckNamesDecode() {
    for (const ScoreRecord& record : ScoreTable) {
        const std::string text = DecodeName(record);
        if (!ValidUtf8(text)) return "a decoded name is not valid UTF-8";
        std::string expected(NameOf(record).substr(0, MaxNameChars));
        // Windows-1251 assigns no character to 0x98, so that byte is expected to come back as a
        // question mark.
        std::replace(expected.begin(), expected.end(), '\x98', '?');
        if (EncodeName(text) != expected) return "a decoded name does not encode back to its bytes";
    }
    return nullptr;
}

// The default table as the store makes a missing file: every name's field zero after "Пусто".
std::string DefaultBytes() {
    // Built without EncodeTable, so that a mistake in the store's own layout cannot hide in the
    // comparison. Numbers go low byte first: 120 becomes 78 00 00 00.
    std::string bytes(FileBytes, '\0');
    for (int k = 0; k < TableSize; ++k) {
        char* at = bytes.data() + RecordBytes * k;
        std::memcpy(at, "\xCF\xF3\xF1\xF2\xEE", 5);
        for (const auto& [offset, value] : {std::pair{PointsOffset, 120 - 10 * k}, std::pair{LinesOffset, 12 - k},
                                            std::pair{BlocksOffset, 60 - 5 * k}})
            for (int b = 0; b < 4; ++b)
                at[offset + b] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * b));
    }
    return bytes;
}

const char* CheckLoaded(std::string_view file, bool hadFile) {
    // A file holding only the beginning of the default table is a creation cut short: made whole.
    const std::string defaults = DefaultBytes();
    // An empty file is a prefix of the default table too and takes this branch. A short file that
    // differs anywhere goes on to the checks below and must stay untouched.
    if (hadFile && file.size() < FileBytes && defaults.compare(0, file.size(), file) == 0) {
        if (ReadWholeFile(ScoreFileName(TableLevel)) != defaults) return "a cut-short table was not made whole";
        if (TableBytes() != defaults) return "a cut-short table made whole was not loaded";
        return nullptr;
    }
    // The division drops a trailing partial record, which then counts as missing. Without a file
    // the count is 0, so every row must be a default entry.
    const std::size_t whole = hadFile ? file.size() / RecordBytes : 0;
    const std::string table = TableBytes();
    for (int k = 0; k < TableSize; ++k) {
        const auto at = static_cast<std::size_t>(RecordBytes * k);
        if (static_cast<std::size_t>(k) < whole) {
            if (table.compare(at, RecordBytes, file.substr(at, RecordBytes)) != 0)
                return "a whole record was not loaded byte for byte";
        } else if (!IsDefaultEntry(ScoreTable[k], k)) {
            return "a record missing from the file is not its default entry";
        }
    }
    const std::string name = ScoreFileName(TableLevel);
    const std::string now = ReadWholeFile(name);
    if (hadFile && now != file) return "loading changed the file";
    if (!hadFile && now != table) return "a missing file was not created with the default table";
    return nullptr;
}

const char* CheckInsert(std::string_view typed, std::int32_t points, std::int32_t lines, std::int32_t blocks) {
    const std::string stored = EncodeName(typed);
    if (stored.size() > static_cast<std::size_t>(MaxNameChars)) return "an encoded name is too long";
    // A zero inside the name would also cut NameOf short in the comparison after the insertion.
    if (stored.find('\0') != std::string::npos) return "an encoded name holds a zero byte";

    // The rank is the first row with strictly fewer points, so a tie goes below the older result:
    // 120 points on the default table rank in row 1. The scan does not assume sorted rows, as a
    // file may hold them in any order.
    int expectedRank = -1;
    for (int i = 0; i < TableSize && expectedRank < 0; ++i)
        if (ScoreTable[i].Points < points) expectedRank = i;
    const int rank = RankOf(points);
    if (rank != expectedRank) return "a result ranks in the wrong row";
    if (rank < 0) return nullptr;

    ScoreRecord before[TableSize];
    std::memcpy(before, ScoreTable, sizeof before);
    InsertRecord(rank, stored, points, lines, blocks);
    for (int i = 0; i < rank; ++i)
        if (std::memcmp(&before[i], &ScoreTable[i], sizeof before[i]) != 0)
            return "an insertion changed a row above it";
    const ScoreRecord& entry = ScoreTable[rank];
    if (NameOf(entry) != stored || entry.Points != points || entry.Lines != lines || entry.Blocks != blocks)
        return "the inserted row is not the result";
    // Each row is compared with the one above it in the old copy; the old last row drops out.
    // Names are compared only up to their terminator, whereas rows above the insertion must match
    // in every byte.
    for (int i = rank + 1; i < TableSize; ++i) {
        const ScoreRecord& from = before[i - 1];
        const ScoreRecord& to = ScoreTable[i];
        if (NameOf(to) != NameOf(from) || to.Points != from.Points || to.Lines != from.Lines ||
            to.Blocks != from.Blocks)
            return "a row below the insertion did not move down by one";
    }

    const std::string table = TableBytes();
    if (!SaveScoreTable()) return "the table could not be saved";
    if (ReadWholeFile(ScoreFileName(TableLevel)) != table) return "the saved file is not the table";
    // Wiped first, so that a load that did nothing could not pass on the rows still in memory.
    std::memset(ScoreTable, 0, sizeof ScoreTable);
    LoadScoreTable();
    if (TableBytes() != table) return "the saved table did not load back";
    return nullptr;
}

// Names the step, since CheckNamesDecode runs twice and its messages alone would not tell which
// run failed.
std::string Broken(const char* what, const char* step) { return std::string(what) + " (" + step + ")"; }

}  // namespace

std::string PlayRecordsInput(const std::uint8_t* data, std::size_t size) {
    Stream input(data, size);
    const std::uint8_t level = input.Next();
    const bool hadFile = (level & 0x80) == 0;
    std::size_t length = input.Next();
    // Bytes 91 01 make 401, which becomes a length of 1. Take may still return less when the
    // stream is short.
    length = (length | static_cast<std::size_t>(input.Next()) << 8) % MaxFileBytes;
    const std::string_view file = input.Take(length);
    const std::int32_t points = input.NextInt();
    const std::int32_t lines = input.NextInt();
    const std::int32_t blocks = input.NextInt();
    const std::string_view typed = input.Rest();

    // Set before any store call, because the checks and the store find the file through
    // TableLevel. The whole byte is reduced, bit 7 included: 0x80 is 128 and gives level 2 with no
    // file.
    TableLevel = level % 3;
    const std::string name = ScoreFileName(TableLevel);
    // Removes what an earlier input left in the folder; otherwise the case without a file would
    // load that table.
    unlink(name.c_str());
    if (hadFile && !WriteWholeFile(name, file)) return Broken("the test could not write its file", "setup");

    LoadScoreTable();
    if (const char* broken = CheckLoaded(file, hadFile)) return Broken(broken, "load");
    if (const char* broken = CheckNamesDecode()) return Broken(broken, "records window");
    if (const char* broken = CheckInsert(typed, points, lines, blocks)) return Broken(broken, "insert");
    // After an insertion the table has been saved and loaded again, so this run decodes the new
    // name as it came back from the file.
    if (const char* broken = CheckNamesDecode()) return Broken(broken, "records window after the insert");
    return {};
}

}  // namespace fuzz_testing
