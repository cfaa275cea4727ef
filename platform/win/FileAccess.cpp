#include "FileAccess.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// What marks a temporary file as one of our writes, after the dot and the kept file's name.
// Older releases named theirs ".<name>." and six characters, or "<name>.part": names a person
// may give a copy of their own (".settings.reg.backup"), so those are never swept; such a
// leftover only takes a little room.
constexpr char kTemporaryMark[] = ".brakmor-write-";
// Six random letters or digits after the mark.
constexpr size_t kTemporaryTail = 6;
constexpr char kTailLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before giving up, as mkstemp does: a taken one is a collision, or someone's
// attempt to guess.
constexpr int kNameTries = 100;
// A writer that has not touched its temporary for this long is not writing it: between
// making the file and taking its lock, a writer is busy for a moment only.
constexpr std::time_t kQuietSeconds = 3;

// The name of a temporary beside file, up to its random tail.
std::string temporaryPrefix(const std::filesystem::path& file)
{
    return (file.parent_path() / ("." + file.filename().string() + kTemporaryMark)).string();
}

// Removes path when it is a temporary file whose writer is gone: a regular file of this user,
// no link, that no process holds locked and that has not changed for a few seconds.
bool removeAbandonedTemporary(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool abandoned = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     std::time(nullptr) - st.st_mtime >= kQuietSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the same file under that name, held locked until it is gone.
    struct stat now {};
    abandoned = abandoned && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                ::unlink(path.c_str()) == 0;
    ::close(fd);
    return abandoned;
}

std::string randomTail()
{
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        // No entropy yet, early in a boot: O_EXCL keeps a guessed name harmless, this only has
        // to differ from try to try.
        static std::atomic<uint64_t> count{0};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = (uint64_t(now.tv_sec) << 30) ^ uint64_t(now.tv_nsec) ^ (uint64_t(::getpid()) << 40) ^
               (count.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    }
    std::string tail;
    for (size_t i = 0; i < kTemporaryTail; ++i, bits /= sizeof kTailLetters - 1)
        tail += kTailLetters[bits % (sizeof kTailLetters - 1)];
    return tail;
}

// The temporary of a file replaced for the user gets who may read the old one: its permission
// bits, and its group where this user may give it. A group it cannot have gets no more than
// everyone else had.
void keepAccessOf(const std::string& target, int fd)
{
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    mode_t mode = old.st_mode & 0777;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        mode = (mode & ~mode_t(S_IRWXG)) | ((mode & S_IRWXO) << 3);
    ::fchmod(fd, mode);
}

} // namespace

int openRegularFile(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openRegularFileStream(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

bool replaceFileAtomically(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || (size && !data))
        return false;
    const std::string target = writeTarget(path);
    if (target.empty())
        return false;
    const std::filesystem::path file(target);
    std::error_code ec;
    // Folders are made for the program's own files only, never at the far end of a link.
    if (target == path && file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::string name;
    const int fd = makeTemporaryBeside(target, name, Access::kKept);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    bool ok = done == size && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(name.c_str(), target.c_str()) == 0)
        return true;
    std::remove(name.c_str());
    return false;
}

void removeAbandonedTemporaries(const std::string& path)
{
    if (path.empty())
        return;
    const std::filesystem::path file(path);
    const std::string prefix = temporaryPrefix(file);
    const std::string start = std::filesystem::path(prefix).filename().string();
    std::error_code ec;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != start.size() + kTemporaryTail || name.compare(0, start.size(), start) != 0)
            continue;
        const auto tail = name.substr(start.size());
        if (std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            removeAbandonedTemporary(entry.path().string());
    }
}

std::string writeTarget(const std::string& path)
{
    std::filesystem::path p(path);
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
            return p.string();
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec || next.empty())
            return {};
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return {};
}

int makeTemporaryBeside(const std::string& target, std::string& name, Access access)
{
    const std::string prefix = temporaryPrefix(target);
    // A file of the user's is made as any other program would, through the umask and the
    // folder's default ACL; the program's own stay private.
    const mode_t mode = access == Access::kKept ? 0600 : 0666;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string made = prefix + randomTail();
        // O_EXCL: a new file of its own, nothing already at the name (a link neither) is written into.
        const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Held while it is written: the sweep of another process leaves it alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (access == Access::kUsers)
            keepAccessOf(target, fd);
        name = std::move(made);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace win
