// The editor's file operations: the import and export dialogs and their results, bank files,
// files dropped on the editor.
#include "BrakmorEditor.h"

#include "AblPatternReader.h"
#include "BrakmorPatternReader.h"
#include "CNewFileSelector.h"
#include "ControllerLink.h"
#include "Displays.h"
#include "EngineTypes.h"
#include "FileAccess.h"
#include "HiddenParams.h"
#include "ImportChoiceScope.h"
#include "PatternFolders.h"
#include "PhoscyonPatternReader.h"
#include "PushButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

using namespace VSTGUI;

namespace {

struct ExportType {
    const char* description;
    const char* extension;
};

// By the entry of the export menu; the EXPORT button uses the first.
const ExportType kExportTypes[] = {
    {"Brakmor pattern file", "303"},    {"ABL2 pattern file", "pat"}, {"ABL3 pattern file", "pat"},
    {"Phoscyon pattern file", "phptr"}, {"MIDI pattern file", "mid"}, {"Brakmor pattern bank", "b303"},
};
constexpr int32_t kBankExport = 5;

// Hands the dialogs' result messages to the editor, which is no GUI object itself.
class FileDialogReceiver : public CBaseObject {
public:
    explicit FileDialogReceiver(BrakmorEditor& e) : editor(e) {}
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override { return editor.notify(sender, message); }

private:
    BrakmorEditor& editor;
};

// The one file chosen; empty when the dialog was cancelled or gave several.
std::string onlyFile(const CNewFileSelector* selector)
{
    if (selector->getNumSelectedFiles() != 1 || !selector->getSelectedFile(0))
        return {};
    return selector->getSelectedFile(0);
}

} // namespace

void BrakmorEditor::importButtonPressed()
{
    requestImportDialog(importTarget, controllerLink && controllerLink->getHiddenParam(kAlwaysImportWithParam) != 0.0);
}

void BrakmorEditor::requestImportDialog(int32_t target, bool withParams)
{
    // The dialog on the screen was opened for its own pattern and choice: a refused second
    // one must not send that dialog's file elsewhere.
    if (!importSelector) {
        importTarget = target;
        importWithParams = withParams;
    }
    openImportDialog();
}

std::string BrakmorEditor::fileDialogFolder() const
{
    if (isFolder(lastChosenFolder))
        return lastChosenFolder;
    // The pattern browser's folder, so that an exported file is there to be browsed.
    const std::string local = localPatternFolder();
    if (isFolder(local))
        return local;
    if (const std::string documents = documentsPatternFolder(); isFolder(documents))
        return documents;
    if (local.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(local, error);
    return isFolder(local) ? local : std::string();
}

void BrakmorEditor::exportButtonPressed()
{
    openExportDialog(0);
}

void BrakmorEditor::openImportDialog()
{
    // One dialog of a kind at a time: the one on the screen stays.
    if (!importSelector) {
        if (!fileDialogReceiver)
            fileDialogReceiver = new FileDialogReceiver(*this);
        CNewFileSelector* selector = CNewFileSelector::create(frame, CNewFileSelector::kSelectFile);
        selector->setTitle("Import acid pattern");
        selector->addFileExtension(CFileExtension("Brakmor pattern", "303"));
        selector->addFileExtension(CFileExtension("ABL pattern", "pat"));
        selector->addFileExtension(CFileExtension("Phoscyon pattern", "phptr"));
        selector->addFileExtension(CFileExtension("Brakmor bank", "b303"));
        selector->setAllowMultiFileSelection(false);
        selector->setInitialDirectory(fileDialogFolder().c_str());
        // The dialog keeps itself alive until its result is delivered.
        if (selector->run(fileDialogReceiver)) {
            importSelector = selector;
        } else {
            // No dialog: the choices made for it must not reach a later one.
            importWithParams = false;
            importTarget = -1;
        }
        selector->forget();
    }
    if (importButton)
        importButton->setValue(0.f);
}

void BrakmorEditor::openExportDialog(int32_t exportType)
{
    if (!exportSelector) {
        if (!fileDialogReceiver)
            fileDialogReceiver = new FileDialogReceiver(*this);
        const int32_t type = exportType;
        const bool known = type >= 0 && type < int32_t(std::size(kExportTypes));
        exportExtension = known ? kExportTypes[type].extension : "303";
        std::string name = "bank";
        if (type != kBankExport) {
            name = nameDisplay ? nameDisplay->getText() : std::string();
            if (name.empty())
                name = "Default";
        }
        CNewFileSelector* selector = CNewFileSelector::create(frame, CNewFileSelector::kSelectSaveFile);
        selector->setTitle("Export acid pattern");
        selector->addFileExtension(
            CFileExtension(known ? kExportTypes[type].description : "", exportExtension.c_str()));
        selector->setDefaultSaveName((name + "." + exportExtension).c_str());
        selector->setInitialDirectory(fileDialogFolder().c_str());
        if (selector->run(fileDialogReceiver))
            exportSelector = selector;
        selector->forget();
    }
    if (exportButton)
        exportButton->setValue(0.f);
}

CMessageResult BrakmorEditor::notify(CBaseObject* sender, IdStringPtr message)
{
    if (!message || std::strcmp(message, CNewFileSelector::kSelectEndMessage) != 0)
        return kMessageUnknown;
    if (sender && sender == exportSelector) {
        exportSelector = nullptr;
        noteFileDialog(static_cast<CNewFileSelector*>(sender));
        const std::string path = onlyFile(static_cast<CNewFileSelector*>(sender));
        if (!path.empty()) {
            const std::filesystem::path chosen(path);
            lastChosenFolder = chosen.parent_path().string();
            const bool written = sendPatternExport(path, exportExtension);
            noteExport(NoteKind::kExport, "\"" + chosen.filename().string() + "\" was not saved in " + lastChosenFolder,
                       written);
        }
    } else if (sender && sender == importSelector) {
        importSelector = nullptr;
        noteFileDialog(static_cast<CNewFileSelector*>(sender));
        const std::string path = onlyFile(static_cast<CNewFileSelector*>(sender));
        if (!path.empty()) {
            lastChosenFolder = std::filesystem::path(path).parent_path().string();
            noteImport(path, importFileByExtension(path, true));
        }
        // The choices of the button or menu held for this one dialog, cancelled or not.
        importWithParams = false;
        importTarget = -1;
    } else if (sender && sender == wavetableSelector) {
        wavetableSelector = nullptr;
        const std::string path = onlyFile(static_cast<CNewFileSelector*>(sender));
        if (!path.empty() && controllerLink)
            controllerLink->sendImportWavetable(path);
    }
    return kMessageNotified;
}

void BrakmorEditor::cancelFileDialogs()
{
    // A dialog still open answers now, while the editor can still hear it.
    for (CNewFileSelector* selector : {importSelector, exportSelector, wavetableSelector})
        if (selector)
            selector->cancel();
    importSelector = exportSelector = wavetableSelector = nullptr;
    if (fileDialogReceiver)
        fileDialogReceiver->forget();
    fileDialogReceiver = nullptr;
}

bool BrakmorEditor::importFileByExtension(const std::string& path, bool allowBank)
{
    // Paths stay UTF-8 from the dialog or the drop to the reader that opens them.
    const std::string ext = extensionOf(path);
    std::optional<ImportedPattern> imported;
    if (ext == "303")
        imported = importBrakmorPattern(path, importTarget);
    else if (ext == "pat")
        imported = ImportABL2Pattern(path, importTarget);
    else if (ext == "phptr")
        imported = importPhoscyonPattern(path, importTarget);
    else if (ext == "b303" && allowBank)
        return importBank(path);
    if (!imported)
        return false;
    sendPatternImport(imported->message);
    // The sound values follow the pattern, as edits the host sees.
    if (importWithParams && controllerLink)
        for (const ParamSetting& p : imported->params)
            controllerLink->setParam(int32_t(p.id), p.value);
    return true;
}

bool BrakmorEditor::importBank(const std::string& path)
{
    if (!controllerLink)
        return false;
    const ControllerLink::BankImport taken = controllerLink->sendImportBank(path);
    if (taken != ControllerLink::BankImport::kParamsToFollow)
        return taken == ControllerLink::BankImport::kLoaded;
    std::FILE* file = win::openRegularFileStream(path);
    if (!file)
        return true;
    const int first = std::fgetc(file);
    if (first == EOF) {
        std::fclose(file);
        return true;
    }
    if (static_cast<signed char>(first) >= 3) {
        // A current bank is the processor's state: the controller reads it as such.
        std::fclose(file);
        controllerLink->readComponentState(path);
        return true;
    }
    // An older bank: version, a spare byte from version 2 on, a count, then the values.
    std::rewind(file);
    unsigned char version = 0;
    unsigned char spare = 0;
    unsigned char count = 0;
    bool ok = std::fread(&version, 1, 1, file) == 1;
    if (ok && static_cast<signed char>(version) > 1)
        ok = std::fread(&spare, 1, 1, file) == 1;
    ok = ok && std::fread(&count, 1, 1, file) == 1 && count >= 1 && count <= 42;
    for (int32_t id = 0; ok && id < count; ++id) {
        unsigned char b[4];
        if (std::fread(b, 1, 4, file) != 4)
            break;
        const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float value = 0.f;
        std::memcpy(&value, &bits, 4);
        if (!std::isfinite(value))
            continue;
        double v = value;
        if (id == kPatternTrigger)
            v = std::min(v * 32.0 / 31.0, 1.0);
        controllerLink->setParam(id, std::clamp(v, 0.0, 1.0));
    }
    std::fclose(file);
    return true;
}

bool BrakmorEditor::onDrop(DragEventData data)
{
    if (!data.drag) {
        showNote(NoteKind::kDrop, dropRefusalLines(nullptr));
        return false;
    }
    // Every dropped file goes into the current pattern and sound, so of several only one can
    // stay: the first that loads. The rest are not tried.
    for (uint32_t i = 0; i < data.drag->getCount(); ++i) {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        const uint32_t size = data.drag->getData(i, buffer, type);
        if (type != IDataPackage::kFilePath || !buffer || size == 0)
            continue;
        const char* text = static_cast<const char*>(buffer);
        if (importDroppedFile(std::string(text, ::strnlen(text, size)))) {
            takeNoteAway(NoteKind::kDrop);
            return true;
        }
    }
    showNote(NoteKind::kDrop, dropRefusalLines(data.drag));
    // The drag source hears the truth: a file manager must not report a copy that never was.
    return false;
}

bool BrakmorEditor::importDroppedFile(const std::string& path)
{
    // A dropped file goes into the current pattern with its sound, whatever the buttons say.
    ImportChoiceScope scope(*this, -1, true);
    const std::string ext = extensionOf(path);
    if (ext == "nksf")
        return controllerLink && controllerLink->sendStringMessage("importnksf", path);
    if (ext == "fxb")
        return controllerLink && controllerLink->sendStringMessage("importfxb", path);
    return importFileByExtension(path, true);
}
