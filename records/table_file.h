// table_file.h: one table file on disk, reached so that no other local user can lead a save to
// another file, and the table's lock that keeps two games from saving at once. Knows nothing of
// the table's format: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <string>

namespace records {

// Why a table was not saved. OldTableUnreadable: the file is there but could not be read to its
// end (or is no regular file), so saving would lose the entries it holds. Locked: another program
// still held the table's lock after the wait, or made the table while this one could not.
// LockFailed: the file system offers locks but refused this one. MayHoldNew: a write in place
// failed and putting the old bytes back failed too, so the file may hold the new table.
enum class SaveFailure {
    None,
    NoSpace,
    NotPermitted,
    TooLarge,
    OldTableUnreadable,
    WriteError,
    Locked,
    LockFailed,
    MayHoldNew
};

// The failure an errno of a failed write stands for.
SaveFailure FailureOf(int error);

// The first want bytes of the table file name (in the working folder, links followed as the
// protected-links rule allows) into into, got of them there. False, with errno, when it is missing
// (ENOENT), no regular file, or cannot be read up to there: a FIFO or a device must not hang the
// game, and a read that fails midway is no short table.
bool ReadTableFile(const std::string& name, unsigned char* into, std::size_t want, std::size_t& got);

// Makes the table file name hold exactly these bytes, the old file whole on every failure and on
// a kill at any instant. A new file beside it is renamed over it where the folder allows it and
// the file's owner, group, links and extended attributes would survive; else it is written in
// place, through the one descriptor that was checked, with the old bytes put back on failure. A
// missing file appears whole or not at all. Inside a TableLock only the file whose lock is held
// is written: a table that appeared since the lock found it missing is not written over (Locked).
SaveFailure WriteTableFile(const std::string& name, const unsigned char* bytes, std::size_t size);

// Gives the table file name these bytes only while it is missing, or there but empty (a creation
// killed before its write, or out of space, in a folder that keeps every name): a file that holds
// anything, also one another game made a moment ago, is left as it is. None when the name holds
// a file afterwards.
SaveFailure CreateTableFile(const std::string& name, const unsigned char* bytes, std::size_t size);

// Holds the lock of the table file that the first read, creation or write inside it names: a
// flock on the file itself, where it really lives (links followed), so that a folder the player
// may not list, a friend who may only enter it, and two folders whose tables are links to one
// file all share one lock. Shared for reading, exclusive for changing a table, waiting about two
// seconds at most; a file replaced meanwhile is locked again under its name. Held() is false when
// another program still holds it after the wait, or when the lock could not be taken for another
// reason (Failure() says which): a change must not be made then; a read may go on. A missing
// table has no lock: the game that makes it holds the new file's lock from its first instant.
// Where the file system has no locks it holds nothing and Held() is true. Inside a held lock a
// shared one, or an exclusive one inside an exclusive one, is a no-op; an exclusive one inside a
// shared one converts it and is not Held() when the file changed meanwhile. The lock is given
// back explicitly, and a child forked while it is held does not keep it. Once the outermost lock
// is given back, the temporary files that killed saves left beside the table are removed.
class TableLock {
public:
    explicit TableLock(bool exclusive);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool Held();
    SaveFailure Failure() const;

private:
    bool exclusive_ = false;
};

// How long a lock is waited for, in milliseconds.
constexpr int LockWaitMilliseconds = 2000;

// For tests only: the wait of every lock taken from now on, in milliseconds; returns the wait it
// replaces. Tests of a held lock wait a fraction of the real two seconds.
int ReplaceLockWait(int milliseconds);

}  // namespace records
