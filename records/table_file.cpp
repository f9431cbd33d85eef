// table_file.cpp: a table file reached through descriptors only. A name is looked at once: every
// folder and link on the way is opened without following it, a link is judged and read through
// its own descriptor, and the file is read, judged and written through the descriptor that was
// opened, so a name swapped meanwhile can make a save fail but never make it touch another file.
#include "records/table_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace records {

namespace {

// A descriptor closed when it goes, keeping errno.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset(other.fd_);
            other.fd_ = -1;
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd) {
        if (fd_ >= 0) {
            const int error = errno;
            close(fd_);
            errno = error;
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Links followed at most on one lookup, as the kernel allows.
constexpr int MaxLinks = 40;
// Lookups started again because a name changed under one, before a save gives up.
constexpr int MaxAttempts = 3;
// A temporary file younger than this may belong to a save still running.
constexpr time_t StaleSeconds = 60;

// The lock of the table named inside the outermost TableLock. Its descriptors are kept in slots
// that a fork's child empties: a child that kept one would hold the lock after the game let it go
// or died, until it execs or exits (O_CLOEXEC helps only at the exec).
enum class LockMode { None, Shared, Exclusive, NoLocks, Missing, Busy, Failed };
enum Slot { Current, Pending, Slots };

struct LockState {
    int depth = 0;
    bool exclusive = false;  // asked for by a lock alive
    bool taken = false;      // a table was named inside
    bool stale = false;      // the file changed while a shared lock was converted
    std::string name;
    LockMode mode = LockMode::None;
    SaveFailure why = SaveFailure::None;  // with Failed
    int fds[Slots] = {-1, -1};
};

LockState lockState;
std::mutex lockSlots;
int lockWait = LockWaitMilliseconds;

void PutLockFd(Slot slot, int fd) {
    const std::lock_guard<std::mutex> guard(lockSlots);
    lockState.fds[slot] = fd;
}

int TakeLockFd(Slot slot) {
    const std::lock_guard<std::mutex> guard(lockSlots);
    const int fd = lockState.fds[slot];
    lockState.fds[slot] = -1;
    return fd;
}

// Given back explicitly: closing alone would leave it held while any copy of the descriptor lives.
void UnlockAndClose(int fd) {
    if (fd < 0) return;
    const int error = errno;
    flock(fd, LOCK_UN);
    close(fd);
    errno = error;
}

bool InsideLock() { return lockState.depth > 0; }

// Where a table's last name was found: its folder held open, and the file itself when it is there.
struct Target {
    Descriptor folder;  // O_PATH
    std::string name;   // the last name, inside folder
    Descriptor file;    // not open when the name is missing, or when opening it failed (error)
    struct stat info {};
    int error = 0;  // why the last name could not be opened, with folder and name still set
};

std::vector<std::string> PartsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// The link held by link (in folder) is judged as the kernel's protected-links rule does, on every
// machine alike: in a sticky world-writable folder it is followed only when it is ours or the
// folder owner's. Its text is read through the same descriptor, so the link judged is the one read.
bool FollowLink(Descriptor& folder, const Descriptor& link, const struct stat& linkInfo,
                std::vector<std::string>& pending, int& links) {
    if (++links > MaxLinks) {
        errno = ELOOP;
        return false;
    }
    struct stat holder;
    if (fstat(folder.Get(), &holder) != 0) return false;
    const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    if (shared && linkInfo.st_uid != geteuid() && linkInfo.st_uid != holder.st_uid) {
        errno = EACCES;
        return false;
    }
    char text[4096];
    const ssize_t length = readlinkat(link.Get(), "", text, sizeof text - 1);
    if (length < 0) return false;
    if (length == 0) {
        errno = ENOENT;
        return false;
    }
    text[length] = '\0';
    if (text[0] == '/') {
        folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Open()) return false;
    }
    const std::vector<std::string> parts = PartsOf(text);
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
    return true;
}

// Looks up path from the working folder and opens its last name with flags. True with the file
// open, or with the file missing (not open, error ENOENT), or with the file there but not openable
// so (not open, error its errno); false, with errno, when the way there cannot be followed. EAGAIN:
// a name changed between two looks at it; another lookup may succeed.
bool Resolve(const std::string& path, int flags, Target& target) {
    Descriptor folder(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Open()) return false;
    std::vector<std::string> pending = PartsOf(path);
    std::reverse(pending.begin(), pending.end());
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (pending.empty()) {
            Descriptor file(openat(folder.Get(), part.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.Open() || errno != ELOOP) {
                target.error = file.Open() ? 0 : errno;
                if (file.Open() && fstat(file.Get(), &target.info) != 0) return false;
                target.folder = std::move(folder);
                target.name = part;
                target.file = std::move(file);
                return true;
            }
        }
        // A folder on the way, or a link: looked at without following it.
        Descriptor next(openat(folder.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (!next.Open() || fstat(next.Get(), &info) != 0) return false;
        if (S_ISLNK(info.st_mode)) {
            if (!FollowLink(folder, next, info, pending, links)) return false;
        } else if (pending.empty()) {
            // The last name was a link a moment ago and is none now.
            errno = EAGAIN;
            return false;
        } else if (S_ISDIR(info.st_mode)) {
            folder = std::move(next);
        } else {
            errno = ENOTDIR;
            return false;
        }
    }
    errno = EISDIR;
    return false;
}

bool ResolveAgainAndAgain(const std::string& path, int flags, Target& target) {
    for (int attempt = 1;; ++attempt) {
        target = Target{};
        if (Resolve(path, flags, target)) return true;
        if (errno != EAGAIN || attempt == MaxAttempts) return false;
    }
}

bool ReadAll(int fd, unsigned char* into, std::size_t want, std::size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = pread(fd, into + got, want - got, static_cast<off_t>(got));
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
        const ssize_t n = pwrite(fd, from + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The first want bytes of an open file, which must be a regular one.
bool ReadOpenTable(const Target& target, unsigned char* into, std::size_t want, std::size_t& got) {
    if (!S_ISREG(target.info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return ReadAll(target.file.Get(), into, want, got);
}

// A real descriptor of a folder held by O_PATH, for listing, syncing and asking its flags.
Descriptor Listable(const Descriptor& folder) {
    return Descriptor(openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Temporary files are "scoresX.new-" and six letters.
bool IsTemporaryOf(const char* entry, const std::string& table) {
    const std::string prefix = table + ".new-";
    return std::strncmp(entry, prefix.c_str(), prefix.size()) == 0 && std::strlen(entry) == prefix.size() + 6;
}

std::string TemporaryName(const std::string& table) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed = static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(getpid());
        for (unsigned char& r : random) r = static_cast<unsigned char>(seed >> (&r - random));
    }
    std::string name = table + ".new-";
    for (const unsigned char r : random) name += Letters[r % (sizeof Letters - 1)];
    return name;
}

// A save killed before its rename leaves its temporary file: removed once it is older than any
// save still running could be, and only when it is plainly ours, looked at and removed inside the
// folder held.
void RemoveStaleTemporaries(const Descriptor& folder, const std::string& table) {
    const int error = errno;
    Descriptor listed = Listable(folder);
    DIR* listing = listed.Open() ? fdopendir(listed.Get()) : nullptr;
    if (!listing) {
        errno = error;
        return;
    }
    const int fd = listed.Release();  // the listing owns it now
    const time_t oldest = time(nullptr) - StaleSeconds;
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, table)) continue;
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && info.st_mtime < oldest)
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(listing);
    errno = error;
}

// The group a file made in folder gets.
gid_t NewFileGroup(const Descriptor& folder) {
    struct stat info;
    if (fstat(folder.Get(), &info) == 0 && (info.st_mode & S_ISGID)) return info.st_gid;
    return getegid();
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A folder that allows new names but no removal: a temporary file could never go again. Asked
// without reading the folder where the file system tells it so; a folder that cannot be asked may
// be append-only, so nothing that needs removing is made there.
bool MayBeAppendOnly(const Descriptor& folder) {
    struct statx info {};
    if (statx(folder.Get(), "", AT_EMPTY_PATH, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_APPEND))
        return (info.stx_attributes & STATX_ATTR_APPEND) != 0;
    const Descriptor listed = Listable(folder);
    if (!listed.Open()) return true;
    int flags = 0;
    if (ioctl(listed.Get(), FS_IOC_GETFLAGS, &flags) == 0) return (flags & FS_APPEND_FL) != 0;
    // A file system without such flags has no append-only folders.
    return errno != ENOTTY && errno != EOPNOTSUPP && errno != EINVAL;
}

// A folder where a temporary file that a kill leaves could never go again: one that keeps every
// name, or one the clean-up cannot list to find it.
bool KeepsStrayNames(const Descriptor& folder) { return MayBeAppendOnly(folder) || !Listable(folder).Open(); }

// ACLs are extended attributes too; a new file would carry none of them.
bool HasAttributes(int fd) { return flistxattr(fd, nullptr, 0) > 0; }

// A write the file-size limit would cut is refused before a byte is written.
bool BeyondSizeLimit(std::size_t size) {
    rlimit limit;
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size;
}

void SyncFolder(const Descriptor& folder) {
    const Descriptor listed = Listable(folder);
    // The rename is done; a folder that cannot be synced still holds the new table.
    if (listed.Open()) fsync(listed.Get());
}

enum class Way { Done, Failed, Swapped, Stuck };

struct Attempt {
    Way way;
    SaveFailure failure = SaveFailure::None;
};

Attempt FailedAttempt() { return {Way::Failed, FailureOf(errno)}; }

// A named temporary file in the target's folder with the bytes, synced. Not open, with errno, when
// none could be made.
Descriptor MakeTemporary(const Target& target, const std::string& table, mode_t mode, const unsigned char* bytes,
                         std::size_t size, std::string& name, bool& written) {
    Descriptor fd;
    for (int tries = 0; tries < 10 && !fd.Open(); ++tries) {
        name = TemporaryName(table);
        fd.Reset(openat(target.folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Open() && errno != EEXIST) break;
    }
    written = fd.Open() && fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes, size) && fsync(fd.Get()) == 0;
    return fd;
}

// The lock a new file gets before it takes the table's name, so that no other game can find the
// name without meeting the lock: inside a lock that holds the old file, or that found it missing.
enum class NewLock { None, Held, NoLocks };

NewLock LockNewFile(int fd) {
    if (!InsideLock() || (lockState.mode != LockMode::Exclusive && lockState.mode != LockMode::Missing))
        return NewLock::None;
    {
        const std::lock_guard<std::mutex> guard(lockSlots);
        lockState.fds[Pending] = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    // Nobody else knows the file yet: the lock is free.
    const int copy = lockState.fds[Pending];
    if (copy >= 0 && flock(copy, LOCK_EX | LOCK_NB) == 0) return NewLock::Held;
    const bool noLocks = copy >= 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS);
    UnlockAndClose(TakeLockFd(Pending));
    return noLocks ? NewLock::NoLocks : NewLock::None;
}

// The new file has the name now: its lock replaces the old file's, which is given back at once.
void AdoptNewLock(NewLock lock) {
    if (lock == NewLock::NoLocks) lockState.mode = LockMode::NoLocks;
    if (lock != NewLock::Held) return;
    int old = -1;
    {
        const std::lock_guard<std::mutex> guard(lockSlots);
        old = lockState.fds[Current];
        lockState.fds[Current] = lockState.fds[Pending];
        lockState.fds[Pending] = -1;
    }
    UnlockAndClose(old);
    lockState.mode = LockMode::Exclusive;
    lockState.stale = false;
}

void DropNewLock() { UnlockAndClose(TakeLockFd(Pending)); }

// The old table replaced by a temporary file renamed over it, only while the name still stands for
// the file that was checked. made tells whether a temporary file could be created at all.
Attempt Replace(const Target& target, const std::string& table, const unsigned char* bytes, std::size_t size,
                bool& made) {
    std::string name;
    bool written = false;
    Descriptor fd = MakeTemporary(target, table, target.info.st_mode & 07777, bytes, size, name, written);
    made = fd.Open();
    if (!made) return FailedAttempt();
    int error = errno;
    const NewLock lock = written ? LockNewFile(fd.Get()) : NewLock::None;
    if (close(fd.Release()) != 0 && written) {
        error = errno;
        written = false;
    }
    Way way = Way::Failed;
    if (written) {
        struct stat now;
        if (fstatat(target.folder.Get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(now, target.info)) {
            way = Way::Swapped;
        } else if (renameat(target.folder.Get(), name.c_str(), target.folder.Get(), target.name.c_str()) == 0) {
            AdoptNewLock(lock);
            SyncFolder(target.folder);
            return {Way::Done};
        } else {
            error = errno;
        }
    }
    DropNewLock();
    if (unlinkat(target.folder.Get(), name.c_str(), 0) != 0) return {Way::Stuck, FailureOf(error)};
    return {way, FailureOf(error)};
}

// An unnamed file given its name once it is whole, where the file system allows it: a kill leaves
// nothing behind. False, with errno, when it cannot be made so.
bool LinkWhole(const Target& target, mode_t mode, const unsigned char* bytes, std::size_t size, Attempt& attempt) {
    const Descriptor fd(openat(target.folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd.Open()) return false;
    if (fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes, size) || fsync(fd.Get()) != 0) {
        attempt = FailedAttempt();
        return true;
    }
    const NewLock lock = LockNewFile(fd.Get());
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.Get());
    if (linkat(AT_FDCWD, self, target.folder.Get(), target.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        AdoptNewLock(lock);
        SyncFolder(target.folder);
        attempt = {Way::Done};
        return true;
    }
    const int error = errno;
    DropNewLock();
    errno = error;
    if (errno == EEXIST) {
        attempt = {Way::Swapped};
    } else if (errno == ENOENT) {
        return false;  // no /proc to name the file by
    } else {
        attempt = FailedAttempt();
    }
    return true;
}

// A missing table appears whole or not at all, and never over a name that appeared meanwhile.
Attempt Create(const Target& target, const std::string& table, const unsigned char* bytes, std::size_t size) {
    const mode_t mode = NewFileMode();
    Attempt attempt{Way::Failed};
    if (LinkWhole(target, mode, bytes, size, attempt)) return attempt;
    if (KeepsStrayNames(target.folder)) {
        // No name made here could go again: the table itself is made, locked and written. A kill or
        // a full disk before the write leaves it empty, and the next creation fills it.
        const Descriptor fd(
            openat(target.folder.Get(), target.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.Open()) return errno == EEXIST ? Attempt{Way::Swapped} : FailedAttempt();
        const NewLock lock = LockNewFile(fd.Get());
        if (!WriteAll(fd.Get(), bytes, size) || fsync(fd.Get()) != 0) {
            const Attempt failed = FailedAttempt();
            DropNewLock();
            return failed;
        }
        AdoptNewLock(lock);
        return {Way::Done};
    }
    std::string name;
    bool written = false;
    Descriptor fd = MakeTemporary(target, table, mode, bytes, size, name, written);
    if (!fd.Open()) return FailedAttempt();
    int error = errno;
    const NewLock lock = written ? LockNewFile(fd.Get()) : NewLock::None;
    if (close(fd.Release()) != 0 && written) {
        error = errno;
        written = false;
    }
    Way way = Way::Failed;
    if (written) {
        const int folder = target.folder.Get();
        int renamed = renameat2(folder, name.c_str(), folder, target.name.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // No such rename here: the name is looked at just before.
            struct stat now;
            errno = EEXIST;
            if (fstatat(folder, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
                renamed = renameat(folder, name.c_str(), folder, target.name.c_str());
        }
        if (renamed == 0) {
            AdoptNewLock(lock);
            SyncFolder(target.folder);
            return {Way::Done};
        }
        error = errno;
        if (error == EEXIST) way = Way::Swapped;
    }
    DropNewLock();
    unlinkat(target.folder.Get(), name.c_str(), 0);
    return {way, FailureOf(error)};
}

// The table written over the file's first bytes through the descriptor that was checked; when that
// fails, the old bytes read through it and the old length go back, so the file never holds a
// mixture. A longer file is cut only once the new table is safely in: its bytes past the table mean
// nothing. When the old bytes cannot be put back either, the file may hold the new table, and the
// failure says so.
Attempt Overwrite(const Target& target, const unsigned char* bytes, std::size_t size, const unsigned char* old,
                  std::size_t oldBytes) {
    const int fd = target.file.Get();
    const off_t oldLength = target.info.st_size;
    if (WriteAll(fd, bytes, size) && fsync(fd) == 0) {
        if (oldLength > static_cast<off_t>(size) && ftruncate(fd, static_cast<off_t>(size)) == 0) fsync(fd);
        return {Way::Done};
    }
    const int error = errno;
    const bool restored = WriteAll(fd, old, oldBytes) &&
                          (oldLength >= static_cast<off_t>(size) || ftruncate(fd, oldLength) == 0) && fsync(fd) == 0;
    return {Way::Failed, restored ? FailureOf(error) : SaveFailure::MayHoldNew};
}

// Why an existing table could not be opened for writing: a file that can be read is only refused
// for writing; one that cannot must not be saved over.
SaveFailure RefusedFailure(const Target& target) {
    const Descriptor fd(
        openat(target.folder.Get(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    unsigned char probe[1];
    std::size_t got = 0;
    if (target.error == EISDIR || !fd.Open() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !ReadAll(fd.Get(), probe, sizeof probe, got))
        return SaveFailure::OldTableUnreadable;
    return FailureOf(target.error);
}

// Inside a lock, a file is changed only while its own lock is held: a table that another game
// made since this one found it missing may hold a record this one never saw.
bool HoldsLockOf(const struct stat& file) {
    if (!InsideLock() || lockState.mode == LockMode::NoLocks) return true;
    struct stat locked;
    return lockState.mode == LockMode::Exclusive && lockState.fds[Current] >= 0 &&
           fstat(lockState.fds[Current], &locked) == 0 && SameFile(locked, file);
}

Attempt SaveOnce(const std::string& table, const unsigned char* bytes, std::size_t size) {
    Target target;
    if (!ResolveAgainAndAgain(table, O_RDWR, target)) return FailedAttempt();
    if (!target.file.Open() && target.error == ENOENT) return Create(target, table, bytes, size);
    if (!target.file.Open()) return {Way::Failed, RefusedFailure(target)};
    if (!HoldsLockOf(target.info)) return {Way::Failed, SaveFailure::Locked};

    std::vector<unsigned char> old(size);
    std::size_t oldBytes = 0;
    if (!ReadOpenTable(target, old.data(), size, oldBytes)) return {Way::Failed, SaveFailure::OldTableUnreadable};
    // A new file would belong to us, lose the file's other names and its attributes, or leave a
    // name behind that no clean-up could remove: such a file is written in place.
    const bool replaceable = target.info.st_uid == geteuid() && target.info.st_gid == NewFileGroup(target.folder) &&
                             target.info.st_nlink == 1 && !HasAttributes(target.file.Get()) &&
                             !KeepsStrayNames(target.folder);
    bool made = false;
    if (replaceable) {
        const Attempt replaced = Replace(target, table, bytes, size, made);
        // Where no temporary file can be made (a read-only folder, no free inodes), or one was
        // made that can neither be renamed nor removed, the file itself is still writable.
        if (replaced.way != Way::Stuck && made) return replaced;
    }
    return Overwrite(target, bytes, size, old.data(), oldBytes);
}

long Milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

// Takes or converts the lock on fd, waiting for another holder until deadline.
LockMode TakeLock(int fd, bool exclusive, long deadline) {
    for (;;) {
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return exclusive ? LockMode::Exclusive : LockMode::Shared;
        if (errno == EINTR) continue;
        // Only a file system without locks goes on without one; any other refusal refuses changes.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return LockMode::NoLocks;
        if (errno != EWOULDBLOCK) return LockMode::Failed;
        if (Milliseconds() >= deadline) return LockMode::Busy;
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

void Fail(LockMode mode, SaveFailure why) {
    lockState.mode = mode;
    lockState.why = why;
}

// The lock of the file name stands for now, taken again whenever the name came to stand for
// another file while it was waited for.
void Acquire(const std::string& name) {
    lockState.taken = true;
    lockState.name = name;
    lockState.stale = false;
    const long deadline = Milliseconds() + lockWait;
    for (;;) {
        Target target;
        if (!ResolveAgainAndAgain(name, O_RDONLY, target)) return Fail(LockMode::Failed, FailureOf(errno));
        if (!target.file.Open() && target.error == ENOENT) return Fail(LockMode::Missing, SaveFailure::None);
        // A file that cannot be opened for reading, or that is no table, is never saved over.
        if (!target.file.Open() || !S_ISREG(target.info.st_mode))
            return Fail(LockMode::Failed, SaveFailure::OldTableUnreadable);
        // Held for writing where it may be: a file system that keeps flocks as record locks (NFS)
        // grants an exclusive one only to a descriptor that may write.
        Descriptor writable(
            openat(target.folder.Get(), target.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info;
        if (writable.Open() && fstat(writable.Get(), &info) == 0 && SameFile(info, target.info))
            target.file = std::move(writable);
        {
            const std::lock_guard<std::mutex> guard(lockSlots);
            lockState.fds[Pending] = target.file.Release();
        }
        const LockMode taken = TakeLock(lockState.fds[Pending], lockState.exclusive, deadline);
        if (taken != LockMode::Shared && taken != LockMode::Exclusive) {
            UnlockAndClose(TakeLockFd(Pending));
            return Fail(taken, taken == LockMode::Failed ? SaveFailure::LockFailed : SaveFailure::Locked);
        }
        struct stat now;
        if (fstatat(target.folder.Get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, target.info)) {
            PutLockFd(Current, TakeLockFd(Pending));
            return Fail(taken, SaveFailure::None);
        }
        // Replaced by the save that held it: the new file under the name is locked instead, unless
        // the name keeps changing for longer than a lock is waited for.
        UnlockAndClose(TakeLockFd(Pending));
        if (Milliseconds() >= deadline) return Fail(LockMode::Busy, SaveFailure::Locked);
    }
}

struct stat LockedFile() {
    struct stat info {};
    if (lockState.fds[Current] >= 0) fstat(lockState.fds[Current], &info);
    return info;
}

// A shared lock made exclusive. The conversion gives the shared lock up while it waits, so another
// game may have changed the file meanwhile: then the exclusive lock is held but not trusted.
void Convert() {
    const int fd = lockState.fds[Current];
    const struct stat before = LockedFile();
    const LockMode taken = TakeLock(fd, true, Milliseconds() + lockWait);
    if (taken != LockMode::Exclusive) {
        if (taken == LockMode::NoLocks) return Fail(LockMode::NoLocks, SaveFailure::None);
        UnlockAndClose(TakeLockFd(Current));
        return Fail(taken == LockMode::Failed ? LockMode::Failed : LockMode::Busy,
                    taken == LockMode::Failed ? SaveFailure::LockFailed : SaveFailure::Locked);
    }
    lockState.mode = LockMode::Exclusive;
    const struct stat after = LockedFile();
    Target target;
    struct stat now;
    const bool same = after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                      after.st_ctim.tv_nsec == before.st_ctim.tv_nsec &&
                      ResolveAgainAndAgain(lockState.name, O_RDONLY, target) && target.file.Open() &&
                      fstat(target.file.Get(), &now) == 0 && SameFile(now, after);
    lockState.stale = !same;
}

// Makes the lock stand for name before a table file is touched inside a TableLock. fromMissing: a
// table found missing before may be there now, and its lock is taken then; a save must not, since
// what it writes was made without that file.
void EnsureLock(const std::string& name, bool fromMissing, bool exclusive) {
    if (!InsideLock()) return;
    if (exclusive) lockState.exclusive = true;
    if (!lockState.taken || lockState.name != name) {
        UnlockAndClose(TakeLockFd(Current));
        Acquire(name);
    } else if (fromMissing && lockState.mode == LockMode::Missing) {
        Acquire(name);
    }
    if (lockState.exclusive && lockState.mode == LockMode::Shared) Convert();
}

// A change may be made under the lock as it stands.
bool MayChange() {
    switch (lockState.mode) {
    case LockMode::Exclusive: return !lockState.stale;
    case LockMode::None:
    case LockMode::NoLocks:
    case LockMode::Missing: return true;
    case LockMode::Shared:
    case LockMode::Busy:
    case LockMode::Failed: break;
    }
    return false;
}

SaveFailure ChangeRefused() {
    if (lockState.mode == LockMode::Failed) return lockState.why;
    return SaveFailure::Locked;
}

// A save killed before its rename leaves its temporary file: removed from the working folder and
// from the table's own, once no lock is held, so that a folder flooded with names delays no game.
void RemoveStaleTemporariesOf(const std::string& name) {
    const int error = errno;
    Descriptor here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (here.Open()) RemoveStaleTemporaries(here, name);
    Target target;
    struct stat inHere, inTable;
    if (ResolveAgainAndAgain(name, O_RDONLY, target) && here.Open() && fstat(here.Get(), &inHere) == 0 &&
        fstat(target.folder.Get(), &inTable) == 0 && !SameFile(inHere, inTable))
        RemoveStaleTemporaries(target.folder, name);
    errno = error;
}

// A child forked while a lock is held (a sound library starting a helper, say) must not keep it.
void PrepareFork() { lockSlots.lock(); }
void ParentAfterFork() { lockSlots.unlock(); }
void ChildAfterFork() {
    for (int& fd : lockState.fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (lockState.mode == LockMode::Shared || lockState.mode == LockMode::Exclusive)
        Fail(LockMode::Failed, SaveFailure::Locked);
    lockSlots.unlock();
}

}  // namespace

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

bool ReadTableFile(const std::string& name, unsigned char* into, std::size_t want, std::size_t& got) {
    got = 0;
    EnsureLock(name, true, false);
    Target target;
    if (!ResolveAgainAndAgain(name, O_RDONLY, target)) return false;
    if (!target.file.Open()) {
        errno = target.error;
        return false;
    }
    return ReadOpenTable(target, into, want, got);
}

SaveFailure WriteTableFile(const std::string& name, const unsigned char* bytes, std::size_t size) {
    if (BeyondSizeLimit(size)) return SaveFailure::TooLarge;
    EnsureLock(name, false, true);
    if (InsideLock() && !MayChange()) return ChangeRefused();
    for (int attempt = 1;; ++attempt) {
        const Attempt done = SaveOnce(name, bytes, size);
        if (done.way == Way::Done) return SaveFailure::None;
        // A name that changes under every look is not saved to.
        if (done.way == Way::Swapped && attempt == MaxAttempts) return SaveFailure::WriteError;
        if (done.way != Way::Swapped) return done.failure;
    }
}

SaveFailure CreateTableFile(const std::string& name, const unsigned char* bytes, std::size_t size) {
    if (BeyondSizeLimit(size)) return SaveFailure::TooLarge;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        EnsureLock(name, true, false);
        Target target;
        if (!ResolveAgainAndAgain(name, O_RDWR, target)) return FailureOf(errno);
        if (!target.file.Open() && target.error == ENOENT) {
            const Attempt made = Create(target, name, bytes, size);
            if (made.way == Way::Done) return SaveFailure::None;
            if (made.way != Way::Swapped) return made.failure;
            continue;  // made by another game a moment ago: that one is read
        }
        // A file that cannot be written here, or that holds more than the beginning of these
        // bytes, is someone's table.
        std::vector<unsigned char> old(size);
        std::size_t oldBytes = 0;
        if (!target.file.Open() || !S_ISREG(target.info.st_mode) || target.info.st_size >= static_cast<off_t>(size) ||
            !ReadOpenTable(target, old.data(), size, oldBytes) || std::memcmp(old.data(), bytes, oldBytes) != 0)
            return SaveFailure::None;
        // Filled only under its own exclusive lock, looked at again once that is held.
        EnsureLock(name, false, true);
        // Changed while the lock was converted: someone's table now.
        if (InsideLock() && lockState.stale) return SaveFailure::None;
        if (InsideLock() && !MayChange()) return ChangeRefused();
        if (!HoldsLockOf(target.info)) continue;
        struct stat now;
        if (fstat(target.file.Get(), &now) != 0 || now.st_size != target.info.st_size) continue;
        const Attempt filled = Overwrite(target, bytes, size, old.data(), oldBytes);
        return filled.way == Way::Done ? SaveFailure::None : filled.failure;
    }
    return SaveFailure::WriteError;
}

int ReplaceLockWait(int milliseconds) {
    const int previous = lockWait;
    lockWait = milliseconds;
    return previous;
}

TableLock::TableLock(bool exclusive) : exclusive_(exclusive) {
    static const bool forkHandled = pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork) == 0;
    (void)forkHandled;
    if (lockState.depth++ == 0) {
        lockState.exclusive = exclusive;
        lockState.taken = false;
        lockState.stale = false;
        lockState.mode = LockMode::None;
        lockState.why = SaveFailure::None;
    } else if (exclusive) {
        lockState.exclusive = true;
    }
}

TableLock::~TableLock() {
    if (--lockState.depth > 0) return;
    UnlockAndClose(TakeLockFd(Current));
    UnlockAndClose(TakeLockFd(Pending));
    const bool taken = lockState.taken;
    lockState.taken = false;
    lockState.mode = LockMode::None;
    if (taken) RemoveStaleTemporariesOf(lockState.name);
}

bool TableLock::Held() {
    if (!lockState.taken) return true;
    if (exclusive_ && lockState.mode == LockMode::Shared) Convert();
    if (exclusive_) return MayChange();
    return lockState.mode != LockMode::Busy && lockState.mode != LockMode::Failed;
}

SaveFailure TableLock::Failure() const {
    if (!lockState.taken) return SaveFailure::None;
    if (exclusive_ ? MayChange() : lockState.mode != LockMode::Busy && lockState.mode != LockMode::Failed)
        return SaveFailure::None;
    return ChangeRefused();
}

}  // namespace records
