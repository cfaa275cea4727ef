#include "FileReplace.h"

#include "FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

bool replaceFileWith(const std::string& path, const void* data, size_t size)
{
    const std::string target = win::writeTarget(path);
    if (target.empty())
        return false;
    std::string temp;
    const int fd = win::makeTemporaryBeside(target, temp, win::Access::kUsers);
    if (fd < 0)
        return false;
    // The first failure's errno is what the caller tells the user; the tidying after it keeps it.
    int failure = 0;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        failure = errno;
        ::close(fd);
        std::remove(temp.c_str());
        errno = failure;
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    if (!ok)
        failure = errno;
    const auto check = [&](bool done) {
        if (ok && !done) {
            ok = false;
            failure = errno;
        }
    };
    check(std::fflush(f) == 0);
    // On the disk before the rename: a crash after it must not leave the old name empty.
    check(!ok || ::fsync(::fileno(f)) == 0);
    check(std::fclose(f) == 0);
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
        failure = ec.value();
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        errno = failure;
    }
    return ok;
}
