#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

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
// what was there. Creates the folder when it is missing. False when anything failed; no
// temporary file is left behind.
bool replaceFileAtomically(const std::string& path, const void* data, size_t size);

} // namespace win
