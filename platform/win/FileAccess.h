#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

// How the product opens files from outside and writes the files it keeps.
namespace win {

// Opens an outside file for reading. Only a regular file is opened, and the open never
// waits: a FIFO, a device or a folder is refused (errno EINVAL) like a file that cannot be
// opened, before a byte is read. The descriptor reads in blocking mode and is not inherited
// by programs the process starts. -1 when refused.
int openRegularFile(const std::string& path);
// The same as a C stream in mode "rb"; nullptr when refused.
std::FILE* openRegularFileStream(const std::string& path);

// Writes the bytes to a new temporary file beside path and renames it over path only after
// every byte reached the disk, so a reader never sees half a file and a failed write leaves
// what was there. Creates the folder when it is missing. A path that is a link of the user's
// own is written through: the file at its end is replaced and the link stays. False when
// anything failed; no temporary file is left behind, unless the process ends mid-write. For
// the program's own files: the file is this user's only.
bool replaceFileAtomically(const std::string& path, const void* data, size_t size);
// Removes the temporary files that a write of path left beside it in a process that ended
// mid-write: only files by the name makeTemporaryBeside gives, regular files, no links, that
// have not changed for a few seconds and whose writer no longer holds them. Every other file
// stays, whatever its name.
void removeAbandonedTemporaries(const std::string& path);

// Where a write to path should go: path itself, or the end of its chain of symbolic links
// when each link in it belongs to this user (one made by someone else, say in a shared
// folder, is not followed). Empty when the links loop or run too deep.
std::string writeTarget(const std::string& path);
// Who may read a file written.
enum class Access {
    // A file the program keeps for itself: this user's only.
    kKept,
    // A file written for the user: a new one as the umask and the folder's default ACL say,
    // one replaced with the old one's permission bits and, where the user may give it, group.
    kUsers,
};
// Makes a new file beside target for a write that will be renamed over it, held locked while
// it is written, under a name no person would give a file: ".<target's name>.brakmor-write-"
// and six random letters or digits. Nothing already there is opened. Its descriptor (not
// inherited by programs the process starts) and its path in name; -1 when it could not be made.
int makeTemporaryBeside(const std::string& target, std::string& name, Access access);

} // namespace win
