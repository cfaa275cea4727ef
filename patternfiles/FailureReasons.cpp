/*
 * Turns an errno from a failed write, or what reopening an unread file reports, into a short
 * lower-case phrase for the user's note. Common errors get fixed wording. Any other error falls
 * back to strerror's text with its first letter lowered.
 */
#include "FailureReasons.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemWords(int error)
{
    std::string words = std::strerror(error);
    // Only an ASCII capital is lowered, since the phrase is placed mid-sentence.
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = char(words[0] - 'A' + 'a');
    return words;
}

} // namespace

std::string whyNotWritten(int error)
{
    switch (error) {
    case 0:
        return "it could not be written";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the disk is read-only";
    case ENOENT:
    case ENOTDIR:
        return "the folder does not exist";
    // A size limit on the process stops a write as a full disk does.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "the disk is full";
    default:
        return systemWords(error);
    }
}

std::string whyNotRead(const std::string& path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting; only the open and fstat results are used,
    // and nothing is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return "the file does not exist";
        if (error == EACCES || error == EPERM)
            return "permission denied";
        return systemWords(error);
    }
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    // The file opened, so what failed was its kind or its content.
    return folder ? "it is a folder" : "Brakmor could not read it";
}
