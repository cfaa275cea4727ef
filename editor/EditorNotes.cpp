// The note at the foot of the view: what failed of the user's files, as the user cannot tell
// otherwise (a dialog that never shows, a file not written, one that loaded nothing).
#include "BrakmorEditor.h"

#include "CFrame.h"
#include "CNewFileSelector.h"
#include "ControllerLink.h"
#include "FailureReasons.h"
#include "StringHelpers.h"
#include "WindowNote.h"

#include <cstring>
#include <filesystem>

using namespace VSTGUI;

namespace {

// A long file name would fill the note.
constexpr size_t kNameBytes = 80;

// Keeps the part after the last '/', cut to 80 bytes plus "..." when longer; "/a/b/x.303" gives
// "x.303".
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > kNameBytes)
        name = cutUtf8(name, kNameBytes) + "...";
    return name;
}

// The same filter as onDrop. strnlen bounded by size stops at the package's byte count even when
// the data has no terminator.
std::vector<std::string> droppedPaths(const IDataPackage* drop)
{
    std::vector<std::string> paths;
    for (uint32_t i = 0; drop && i < drop->getCount(); ++i) {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        const uint32_t size = drop->getData(i, buffer, type);
        if (type == IDataPackage::kFilePath && buffer && size > 0)
            paths.emplace_back(static_cast<const char*>(buffer), ::strnlen(static_cast<const char*>(buffer), size));
    }
    return paths;
}

} // namespace

// A kind's new lines replace its old ones, and the whole note is rebuilt.
void BrakmorEditor::showNote(NoteKind kind, std::vector<std::string> lines)
{
    notes[size_t(kind)] = std::move(lines);
    placeNote();
}

void BrakmorEditor::takeNoteAway(NoteKind kind)
{
    // Nothing to clear means nothing to rebuild.
    if (notes[size_t(kind)].empty())
        return;
    notes[size_t(kind)].clear();
    placeNote();
}

const WindowNote* BrakmorEditor::getNote() const
{
    return opened && noteView && noteView->isVisible() ? noteView : nullptr;
}

void BrakmorEditor::placeNote()
{
    // While the editor is closed the lines stay stored, and no view is made.
    if (!opened || !frame)
        return;
    // A new view is built each time; the old one leaves the frame first.
    if (noteView && frame->isChild(noteView))
        frame->removeView(noteView);
    noteView = nullptr;
    std::vector<std::string> lines;
    // The lines of all kinds are joined in NoteKind order.
    for (const std::vector<std::string>& note : notes)
        lines.insert(lines.end(), note.begin(), note.end());
    if (lines.empty())
        return;
    noteView = new WindowNote(lines, kWidth, kHeight);
    // Read once, it is put away; a later failure brings a new note.
    noteView->setOnClose([this] {
        // Closing clears every kind, not only the newest, so the same failures do not come back
        // with the next note.
        for (std::vector<std::string>& note : notes)
            note.clear();
    });
    frame->addView(noteView);
}

std::vector<std::string> BrakmorEditor::dropRefusalLines(const IDataPackage* drop) const
{
    const std::vector<std::string> paths = droppedPaths(drop);
    std::string what;
    if (paths.empty())
        what = "Nothing was loaded: what was dropped is no file.";
    else if (paths.size() == 1)
        what = "\"" + fileNameOf(paths[0]) + "\" was not loaded: Brakmor could not read it.";
    else
        what = "None of the " + std::to_string(paths.size()) +
               " dropped files was loaded: Brakmor could not read them.";
    // .fxb is named only when the link reports that it reads such banks.
    const bool fxb = controllerLink && controllerLink->readsFxbBanks();
    return {what, std::string("Brakmor loads patterns (.303, .pat, .phptr), banks (.b303") + (fxb ? ", .fxb" : "") +
                      ") and NKS presets (.nksf)."};
}

void BrakmorEditor::noteFileDialog(const CNewFileSelector* selector)
{
    // A dialog that ran without a problem clears an earlier dialog note.
    if (!selector->getProblem().empty())
        showNote(NoteKind::kFileDialog, {selector->getProblem()});
    else
        takeNoteAway(NoteKind::kFileDialog);
}

void BrakmorEditor::noteImport(const std::string& path, bool loaded)
{
    if (loaded)
        takeNoteAway(NoteKind::kImport);
    else
        showNote(NoteKind::kImport, {"\"" + fileNameOf(path) + "\" was not loaded: " + whyNotRead(path) + "."});
}

void BrakmorEditor::noteExport(NoteKind kind, const std::string& what, bool written)
{
    if (written)
        takeNoteAway(kind);
    else
        showNote(kind, {what + ": " + whyNotWritten(lastExportError) + "."});
}
