#include "FileReplace.h"

#include "FileAccess.h"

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
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    // On the disk before the rename: a crash after it must not leave the old name empty.
    ok = ok && ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(temp, ec);
    return ok;
}
