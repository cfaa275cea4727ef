#include "FileReplace.h"

#include "FileAccess.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string temporaryFor(const std::string& path)
{
    return path + ".part";
}

} // namespace

bool replaceFileWith(const std::string& path, const void* data, size_t size)
{
    const std::string target = win::writeTarget(path);
    if (target.empty())
        return false;
    const std::string temp = temporaryFor(target);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    win::lockAsTemporary(fileno(f));
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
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

void removeAbandonedReplacement(const std::string& path)
{
    if (!path.empty())
        win::removeAbandonedTemporary(temporaryFor(path));
}
