/*
 * Tidies the files kept between runs at start-up. It deletes temporaries left by interrupted
 * writes of the state, the two registry key files and the default pattern. It renames any key file
 * that cannot be read to an ".unreadable" name beside it and builds a note about each for the
 * user. The rename never goes over an existing file, so files set aside in earlier runs survive.
 */
#include "KeptFiles.h"

#include "BrakmorStateFile.h"
#include "FileAccess.h"
#include "HostSettingsKey.h"
#include "UserPatternFolder.h"
#include "UserSettingsKey.h"
#include "WinRegistry.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace keptfiles {

namespace {

// Names tried after the first before giving up: more set-aside files than this are no
// longer news to anyone.
constexpr int kMoreNames = 99;

struct KeyFile {
    const char* key;
    const char* what;
};
// Each registry key is paired with the words its note begins with; setAsideUnreadableKeys and
// removeAbandonedTemporaries walk this list.
constexpr KeyFile kKeys[] = {
    {kUserSettingsKey, "The settings"},
    {HostSettingsKey::kKeyName, "The host settings"},
};

bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    // With RENAME_NOREPLACE the kernel refuses the rename with EEXIST when the target exists, in
    // one step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the call or the flag is not supported here; any other error, EEXIST
    // among them, goes back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: look first.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    // The plain rename runs only when lstat failed with ENOENT; any other lstat failure is left in
    // errno for moveAside.
    return errno == ENOENT && std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

void removeAbandonedTemporaries()
{
    win::removeAbandonedTemporaries(programstate::path());
    for (const KeyFile& k : kKeys)
        win::removeAbandonedTemporaries(win::registryKeyFile(k.key));
    win::removeAbandonedTemporaries(userDefaultPatternPath());
}

std::string moveAside(const std::string& path)
{
    const std::string first = path + ".unreadable";
    // Tries "path.unreadable", then "-2" up to "-100", 100 names in all. A failure other than
    // EEXIST ends the search at once, with an empty result.
    for (int n = 1; n <= 1 + kMoreNames; ++n) {
        const std::string to = n == 1 ? first : first + "-" + std::to_string(n);
        if (renameWithoutReplacing(path, to))
            return to;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

std::string unreadableNote(const char* what, const std::string& path, const std::string& movedTo)
{
    const std::string said = std::string(what) + " in " + path;
    if (movedTo.empty())
        return said + " could not be read nor moved aside;\nthe program started afresh.";
    return said + " could not be read; the program started afresh.\nThe file is kept as " + movedTo + ".";
}

std::vector<std::string> setAsideUnreadableKeys()
{
    std::vector<std::string> notes;
    for (const KeyFile& k : kKeys) {
        const std::string file = win::registryKeyFile(k.key);
        // A readable file gets no note; the note says where moveAside put the file, or that it
        // stayed where it was.
        if (!file.empty() && !win::registryFileReadable(file))
            notes.push_back(unreadableNote(k.what, file, moveAside(file)));
    }
    return notes;
}

} // namespace keptfiles
