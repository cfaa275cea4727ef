// The pattern browser: the menu of the user's pattern folder and the list that the forward
// and backward buttons step through.
#include "BrakmorEditor.h"

#include "CViewContainer.h"
#include "ImportChoiceScope.h"
#include "PatternBrowserMenu.h"
#include "PatternFolders.h"

#include <algorithm>

using namespace VSTGUI;

// The menu lists the local pattern folder. Only when that path is not a folder is the documents
// folder also listed into the same menu.
void BrakmorEditor::createPatternBrowser()
{
    patternBrowserMenu = new PatternBrowserMenu(CRect(112, 16, 338, 52), this, bitmap("LOGO.QV.41x41.orange.png"));
    const std::string local = localPatternFolder();
    fillPatternBrowserMenu(local, patternBrowserMenu);
    if (!isFolder(local))
        fillPatternBrowserMenu(documentsPatternFolder(), patternBrowserMenu);
    mainContainer->addView(patternBrowserMenu);
}

void BrakmorEditor::fillPatternBrowserMenu(const std::string& folder, COptionMenu* menu, int depth)
{
    // Recursion stops once depth passes kMaxPatternFolderDepth, and a null menu gets nothing.
    if (!menu || depth > kMaxPatternFolderDepth)
        return;
    for (const PatternFolderEntry& entry : listPatternFolder(folder)) {
        if (entry.folder) {
            auto* submenu = new COptionMenu();
            fillPatternBrowserMenu(entry.path, submenu, depth + 1);
            // A folder with no pattern at any depth gets no entry, because its empty submenu is
            // released instead of added.
            if (submenu->getNbEntries() > 0)
                menu->addEntry(submenu, displayName(entry.name).c_str());
            else
                submenu->forget();
            continue;
        }
        // The item keeps its file path, which onPatternBrowserChoice reads back when the item is
        // picked.
        auto* item = new MyMenuItem(displayName(patternTitle(entry.path)));
        item->setPath(entry.path);
        menu->addEntry(item);
    }
}

void BrakmorEditor::buildPatternFileList()
{
    // An index of -1 means no file is current, so the first forward step lands on 0 and the first
    // backward step on the last file.
    patternFileIndex = -1;
    patternFiles.clear();
    scanPatternFolder(localPatternFolder());
    // Here the fallback depends on finding no file at all, not on whether the local path is a
    // folder.
    if (patternFiles.empty())
        scanPatternFolder(documentsPatternFolder());
}

void BrakmorEditor::scanPatternFolder(const std::string& folder, int depth)
{
    if (depth > kMaxPatternFolderDepth)
        return;
    // A folder's own files first, then its subfolders in order.
    std::vector<std::string> subfolders;
    for (const PatternFolderEntry& entry : listPatternFolder(folder)) {
        if (entry.folder)
            subfolders.push_back(entry.path);
        else
            patternFiles.push_back(entry.path);
    }
    // Files come before subfolders. For example, a folder listed as a1, B (holding b1), a2 yields
    // a1, a2, b1.
    for (const std::string& sub : subfolders)
        scanPatternFolder(sub, depth + 1);
}

void BrakmorEditor::loadPatternFile(const std::string& path)
{
    // Into the current pattern, with its sound; the buttons' choices stay as they were.
    ImportChoiceScope scope(*this, -1, true);
    noteImport(path, importFileByExtension(path, false));
}

void BrakmorEditor::loadNextPatternFile()
{
    if (patternFiles.empty())
        return;
    const int32_t next = patternFileIndex + 1;
    // Stepping past the end wraps around: with 3 files, index 2 gives next 3, so the index returns
    // to 0.
    patternFileIndex = next >= 0 && next < int32_t(patternFiles.size()) ? next : 0;
    loadPatternFile(patternFiles[size_t(patternFileIndex)]);
}

void BrakmorEditor::loadPreviousPatternFile()
{
    if (patternFiles.empty())
        return;
    const int32_t previous = patternFileIndex - 1;
    // From -1 or 0 the step falls below 0 and wraps to the last file, which is index 2 when there
    // are 3 files.
    patternFileIndex = previous >= 0 && previous < int32_t(patternFiles.size()) ? previous
                                                                                : int32_t(patternFiles.size()) - 1;
    loadPatternFile(patternFiles[size_t(patternFileIndex)]);
}

void BrakmorEditor::onPatternBrowserChoice()
{
    int32_t index = -1;
    COptionMenu* menu = patternBrowserMenu ? patternBrowserMenu->getLastItemMenu(index) : nullptr;
    const auto* item = menu ? dynamic_cast<const MyMenuItem*>(menu->getEntry(index)) : nullptr;
    // A null entry, or any entry that is not a MyMenuItem, loads nothing.
    if (!item)
        return;
    const std::string path = item->getPath();
    loadPatternFile(path);
    // Finding the path moves the index so that the buttons step on from the picked file. A file
    // that is not in the list leaves the index unchanged.
    const auto found = std::find(patternFiles.begin(), patternFiles.end(), path);
    if (found != patternFiles.end())
        patternFileIndex = int32_t(found - patternFiles.begin());
}
