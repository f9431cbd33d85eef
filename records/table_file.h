// table_file.h: one table file on disk, reached so that no other local user can lead a save to
// another file, and the folder's lock that keeps two games from saving at once. Knows nothing of
// the table's format: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <string>

namespace records {

// Why a table was not saved. OldTableUnreadable: the file is there but could not be read to its
// end (or is no regular file), so saving would lose the entries it holds. Locked: another program
// still held the folder's lock after the wait.
enum class SaveFailure { None, NoSpace, NotPermitted, TooLarge, OldTableUnreadable, WriteError, Locked };

// The failure an errno of a failed write stands for.
SaveFailure FailureOf(int error);

// The first want bytes of the table file name (in the working folder, links followed as the
// protected-links rule allows) into into, got of them there. False, with errno, when it is missing
// (ENOENT), no regular file, or cannot be read up to there: a FIFO or a device must not hang the
// game, and a read that fails midway is no short table. Removes the temporary files that killed
// saves of name left in the working folder and in the file's own.
bool ReadTableFile(const std::string& name, unsigned char* into, std::size_t want, std::size_t& got);

// Makes the table file name hold exactly these bytes, the old file whole on every failure and on
// a kill at any instant. A new file beside it is renamed over it where the folder allows it and
// the file's owner, group, links and extended attributes would survive; else it is written in
// place, through the one descriptor that was checked, with the old bytes put back on failure. A
// missing file appears whole or not at all.
SaveFailure WriteTableFile(const std::string& name, const unsigned char* bytes, std::size_t size);

// Holds the working folder's lock while it lives: shared for reading, exclusive for changing a
// table, waiting about two seconds at most. Held() is false when another program still holds it
// after the wait: a change must not be made then; a read may go on. Where the file system has no
// locks it holds nothing and Held() is true. Inside a held lock, a shared one or an exclusive one
// inside an exclusive one is a no-op; an exclusive one inside a shared one upgrades it for its life.
class TableLock {
public:
    explicit TableLock(bool exclusive);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
    bool downgrade_ = false;
};

// How long a lock is waited for, in milliseconds.
constexpr int LockWaitMilliseconds = 2000;

// For tests only: the wait of every lock taken from now on, in milliseconds; returns the wait it
// replaces. Tests of a held lock wait a fraction of the real two seconds.
int ReplaceLockWait(int milliseconds);

}  // namespace records
