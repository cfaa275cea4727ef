#pragma once
// The user's pattern folders and what the pattern browser shows of them. Paths are UTF-8
// from end to end; '/' separates.
#include <string>
#include <vector>

// "<local application data>/Veldrinax/Brakmor/Patterns"; empty when there is no such base.
std::string localPatternFolder();
// The same under the user's Documents folder.
std::string documentsPatternFolder();
// The user's Documents folder: $XDG_DOCUMENTS_DIR, the user-dirs file's entry, else ~/Documents.
std::string documentsFolder();

// An existing folder, or a link to one.
bool isFolder(const std::string& path);

// The text after the last '.', or the whole text when there is none.
std::string extensionOf(const std::string& path);
// The file name without its folder and without the text from its last '.' on.
std::string patternTitle(const std::string& path);
// A file or folder name as a menu row may show it: control characters, which would break the
// one-line row, become '?'. Bytes that are not UTF-8 stay; the drawing shows them as Latin-1.
std::string displayName(const std::string& name);
// ".303", ".pat" or ".phptr", compared case-sensitively.
bool isPatternFileName(const std::string& name);

struct PatternFolderEntry {
    std::string name;
    std::string path;
    bool folder = false;
};

// How deep the browser goes below its pattern folder.
constexpr int kMaxPatternFolderDepth = 8;

// One folder's pattern files and subfolders, sorted by name without regard to case. Hidden
// entries, "__MACOSX" folders, links of any kind and everything else are left out; a folder
// that cannot be read gives nothing.
std::vector<PatternFolderEntry> listPatternFolder(const std::string& folder);
