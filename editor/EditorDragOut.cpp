// The current pattern as a MIDI file for a drag out of the editor.
#include "BrakmorEditor.h"

#include "Displays.h"
#include "StringHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most this many bytes of the name, cut before a character that would not fit whole.
constexpr size_t kMaxDragName = 127;

// The name becomes one file name: nothing in it can reach another folder.
std::string fileNameOf(const std::string& name)
{
    std::string out = cutUtf8(name, kMaxDragName);
    for (char& c : out)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return out;
}

std::string temporaryBase()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

void removeFolder(const std::string& folder)
{
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

} // namespace

std::string BrakmorEditor::exportMidiForDrag()
{
    // A drag that does not start says nothing by itself.
    auto refused = [this](const std::string& folder, int error) {
        lastExportError = error;
        noteExport(NoteKind::kDragOut, "The pattern was not dragged out: no MIDI file could be written in " + folder,
                   false);
        return std::string();
    };
    // A folder of our own (mode 0700, made fresh): no one else can place a file or a link
    // where the file goes.
    if (dragFolder.empty()) {
        std::string pattern = temporaryBase() + "/brakmor-drag-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return refused(temporaryBase(), errno);
        dragFolder = pattern;
    }
    const std::string path = dragFolder + "/" + fileNameOf(nameDisplay ? nameDisplay->getText() : std::string()) +
                             ".mid";
    // The file of an earlier drag goes; the new one is made here, never through a link.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return refused(dragFolder, errno);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return refused(dragFolder, errno);
    ::close(fd);
    // The processor writes the file while the command is delivered; a drag starts only with
    // a file that holds the pattern.
    struct stat st {};
    if (!sendPatternExport(path, "mid") || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        const int error = lastExportError;
        ::unlink(path.c_str());
        return refused(dragFolder, error);
    }
    takeNoteAway(NoteKind::kDragOut);
    return path;
}

void BrakmorEditor::removeDragFolder()
{
    if (!dragFolder.empty())
        removeFolder(dragFolder);
    dragFolder.clear();
}
