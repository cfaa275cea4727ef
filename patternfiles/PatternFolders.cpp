/*
 * Finds the user's pattern folders and lists one folder's entries for the pattern browser.
 * documentsFolder tries $XDG_DOCUMENTS_DIR, then the user-dirs file under $XDG_CONFIG_HOME or
 * ~/.config, then ~/Documents, taking only absolute paths. withPatterns appends the fixed subpath
 * to the folder found. listPatternFolder keeps folders and pattern files, checked without
 * following links, and sorts them without regard to case.
 */
#include "PatternFolders.h"

#include "TextLineReader.h"
#include "UserPatternFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char* const kPatternsPath = "/Veldrinax/Brakmor/Patterns";

std::string withPatterns(const std::string& base)
{
    // An empty base stays empty rather than becoming a path from the root.
    return base.empty() ? std::string() : base + kPatternsPath;
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The value of XDG_DOCUMENTS_DIR in the user-dirs file, "$HOME" expanded.
std::string documentsFromUserDirs(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and ~/.config is used in its place.
    std::string file = config && config[0] == '/' ? std::string(config)
                       : home.empty()             ? std::string()
                                                  : home + "/.config";
    if (file.empty())
        return {};
    TextLineReader in(file + "/user-dirs.dirs");
    for (std::string line; in.readLine(line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // The first matching line decides, even if its value turns out unusable; a line with
        // leading space never matches.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // One pair of surrounding quotes is stripped; anything inside is kept as is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Docs" with home /home/a gives /home/a/Docs; without a home it stays unexpanded
        // and fails the absolute-path check.
        if (value.compare(0, 5, "$HOME") == 0 && !home.empty())
            value = home + value.substr(5);
        return !value.empty() && value[0] == '/' ? value : std::string();
    }
    return {};
}

bool lessNoCase(const PatternFolderEntry& a, const PatternFolderEntry& b)
{
    // Only ASCII letters are folded; other bytes compare by their value.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = lower((unsigned char)a.name[i]);
        const int y = lower((unsigned char)b.name[i]);
        if (x != y)
            return x < y;
    }
    // When one name is a prefix of the other, the shorter comes first: "ab" before "abc".
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name; // the same but for case: a fixed order all the same
}

} // namespace

bool isFolder(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder here.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string localPatternFolder()
{
    return withPatterns(localAppDataFolder());
}

std::string documentsPatternFolder()
{
    return withPatterns(documentsFolder());
}

std::string documentsFolder()
{
    // The environment value wins only when it is absolute.
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && env[0] == '/')
        return env;
    const char* homeEnv = std::getenv("HOME");
    const std::string home = homeEnv && homeEnv[0] == '/' ? homeEnv : "";
    if (std::string fromFile = documentsFromUserDirs(home); !fromFile.empty())
        return fromFile;
    return home.empty() ? std::string() : home + "/Documents";
}

std::string extensionOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot in a folder name counts too: "a.b/c" gives "b/c".
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string patternTitle(const std::string& path)
{
    // Both separators are accepted: "dir\x.303" gives "x".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string displayName(const std::string& name)
{
    std::string out = name;
    // Only control bytes are replaced, so the result has the same length as the name.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

bool isPatternFileName(const std::string& name)
{
    // Case-sensitive, so "X.PAT" is not listed.
    return endsWith(name, ".303") || endsWith(name, ".pat") || endsWith(name, ".phptr");
}

std::vector<PatternFolderEntry> listPatternFolder(const std::string& folder)
{
    std::vector<PatternFolderEntry> entries;
    if (folder.empty())
        return entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    // Names are checked against the opened directory's descriptor, so folder + "/" + name is never
    // resolved again for the check.
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // A leading dot hides a name here; "." and ".." go with it.
        if (name.empty() || name[0] == '.' || name == "__MACOSX" || name == "__macosx")
            continue;
        struct stat st {};
        // The entry itself, never what a link points at: a link is left out.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        // A folder is kept whatever its name; a file is kept only if it is regular and has a
        // pattern extension.
        if (!isFolder && !(S_ISREG(st.st_mode) && isPatternFileName(name)))
            continue;
        entries.push_back({name, folder + "/" + name, isFolder});
    }
    ::closedir(dir);
    // Sorted once after reading, since readdir gives no order.
    std::sort(entries.begin(), entries.end(), lessNoCase);
    return entries;
}
