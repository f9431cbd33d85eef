// table_file.cpp: a table file reached through descriptors only. A name is looked at once: every
// folder and link on the way is opened without following it, a link is judged and read through
// its own descriptor, and the file is read, judged and written through the descriptor that was
// opened, so a name swapped meanwhile can make a save fail but never make it touch another file.
#include "records/table_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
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

// A folder that allows new names but no removal: a temporary file could never go again.
bool AppendOnly(const Descriptor& folder) {
    const Descriptor listed = Listable(folder);
    int flags = 0;
    return listed.Open() && ioctl(listed.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
}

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
            SyncFolder(target.folder);
            return {Way::Done};
        } else {
            error = errno;
        }
    }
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
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.Get());
    if (linkat(AT_FDCWD, self, target.folder.Get(), target.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        SyncFolder(target.folder);
        attempt = {Way::Done};
    } else if (errno == EEXIST) {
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
    if (AppendOnly(target.folder)) {
        // No name made here could go again: the table itself is made and written.
        const Descriptor fd(
            openat(target.folder.Get(), target.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.Open()) return errno == EEXIST ? Attempt{Way::Swapped} : FailedAttempt();
        if (!WriteAll(fd.Get(), bytes, size) || fsync(fd.Get()) != 0) return FailedAttempt();
        return {Way::Done};
    }
    std::string name;
    bool written = false;
    Descriptor fd = MakeTemporary(target, table, mode, bytes, size, name, written);
    if (!fd.Open()) return FailedAttempt();
    int error = errno;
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
            SyncFolder(target.folder);
            return {Way::Done};
        }
        error = errno;
        if (error == EEXIST) way = Way::Swapped;
    }
    unlinkat(target.folder.Get(), name.c_str(), 0);
    return {way, FailureOf(error)};
}

// The table written over the file's first bytes through the descriptor that was checked; when that
// fails, the old bytes read through it and the old length go back, so the file never holds a
// mixture. A longer file is cut only once the new table is safely in: its bytes past the table mean
// nothing.
Attempt Overwrite(const Target& target, const unsigned char* bytes, std::size_t size, const unsigned char* old,
                  std::size_t oldBytes) {
    const int fd = target.file.Get();
    const off_t oldLength = target.info.st_size;
    if (WriteAll(fd, bytes, size) && fsync(fd) == 0) {
        if (oldLength > static_cast<off_t>(size) && ftruncate(fd, static_cast<off_t>(size)) == 0) fsync(fd);
        return {Way::Done};
    }
    const int error = errno;
    WriteAll(fd, old, oldBytes);
    if (oldLength < static_cast<off_t>(size)) ftruncate(fd, oldLength);
    fsync(fd);
    return {Way::Failed, FailureOf(error)};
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

Attempt SaveOnce(const std::string& table, const unsigned char* bytes, std::size_t size) {
    Target target;
    if (!ResolveAgainAndAgain(table, O_RDWR, target)) return FailedAttempt();
    if (!target.file.Open() && target.error == ENOENT) return Create(target, table, bytes, size);
    if (!target.file.Open()) return {Way::Failed, RefusedFailure(target)};

    std::vector<unsigned char> old(size);
    std::size_t oldBytes = 0;
    if (!ReadOpenTable(target, old.data(), size, oldBytes)) return {Way::Failed, SaveFailure::OldTableUnreadable};
    // A new file would belong to us, lose the file's other names and its attributes, or leave a
    // name behind in a folder that keeps every name: such a file is written in place.
    const bool replaceable = target.info.st_uid == geteuid() && target.info.st_gid == NewFileGroup(target.folder) &&
                             target.info.st_nlink == 1 && !HasAttributes(target.file.Get()) &&
                             !AppendOnly(target.folder);
    bool made = false;
    if (replaceable) {
        const Attempt replaced = Replace(target, table, bytes, size, made);
        // Where no temporary file can be made (a read-only folder, no free inodes), or one was
        // made that can neither be renamed nor removed, the file itself is still writable.
        if (replaced.way != Way::Stuck && made) return replaced;
    }
    return Overwrite(target, bytes, size, old.data(), oldBytes);
}

int heldLock = -1;
int lockDepth = 0;
enum class LockMode { Shared, Exclusive, NoLocks, Busy };
LockMode lockMode = LockMode::NoLocks;
int lockWait = LockWaitMilliseconds;

long Milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

// Takes or converts the lock, waiting for another holder about two seconds at most.
LockMode TakeLock(int fd, bool exclusive) {
    const long start = Milliseconds();
    for (;;) {
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return exclusive ? LockMode::Exclusive : LockMode::Shared;
        if (errno == EINTR) continue;
        // Any other refusal (ENOLCK, EBADF, EOPNOTSUPP, EINVAL) means no locks on this file system.
        if (errno != EWOULDBLOCK) return LockMode::NoLocks;
        if (Milliseconds() - start >= lockWait) return LockMode::Busy;
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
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
    Target target;
    const bool found = ResolveAgainAndAgain(name, O_RDONLY, target);
    const int error = errno;
    Descriptor here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (here.Open()) RemoveStaleTemporaries(here, name);
    struct stat inHere, inTable;
    if (found && here.Open() && fstat(here.Get(), &inHere) == 0 && fstat(target.folder.Get(), &inTable) == 0 &&
        !SameFile(inHere, inTable))
        RemoveStaleTemporaries(target.folder, name);
    if (!found) {
        errno = error;
        return false;
    }
    if (!target.file.Open()) {
        errno = target.error;
        return false;
    }
    return ReadOpenTable(target, into, want, got);
}

SaveFailure WriteTableFile(const std::string& name, const unsigned char* bytes, std::size_t size) {
    if (BeyondSizeLimit(size)) return SaveFailure::TooLarge;
    for (int attempt = 1;; ++attempt) {
        const Attempt done = SaveOnce(name, bytes, size);
        if (done.way == Way::Done) return SaveFailure::None;
        // A name that changes under every look is not saved to.
        if (done.way == Way::Swapped && attempt == MaxAttempts) return SaveFailure::WriteError;
        if (done.way != Way::Swapped) return done.failure;
    }
}

int ReplaceLockWait(int milliseconds) {
    const int previous = lockWait;
    lockWait = milliseconds;
    return previous;
}

TableLock::TableLock(bool exclusive) {
    if (lockDepth++ == 0) {
        // The working folder itself is locked, so no lock file appears beside the tables.
        heldLock = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        lockMode = heldLock < 0 ? LockMode::NoLocks : TakeLock(heldLock, exclusive);
        held_ = lockMode != LockMode::Busy;
        return;
    }
    if (exclusive && lockMode == LockMode::Shared) {
        // A conversion that fails gives the shared lock up: it is taken back at once if it can be.
        const LockMode taken = TakeLock(heldLock, true);
        held_ = taken == LockMode::Exclusive;
        downgrade_ = held_;
        if (held_) {
            lockMode = LockMode::Exclusive;
        } else if (flock(heldLock, LOCK_SH | LOCK_NB) != 0) {
            lockMode = LockMode::Busy;
        }
        return;
    }
    held_ = lockMode != LockMode::Busy && (!exclusive || lockMode != LockMode::Shared);
}

TableLock::~TableLock() {
    if (--lockDepth == 0) {
        if (heldLock >= 0) close(heldLock);
        heldLock = -1;
        lockMode = LockMode::NoLocks;
        return;
    }
    if (downgrade_) {
        flock(heldLock, LOCK_SH);
        lockMode = LockMode::Shared;
    }
}

}  // namespace records
