/*
 * Stands in for the registry calls with one text file per key. keyFile turns a subkey into a .reg
 * path under registryFolder, and openKey checks or creates that file and hands out a heap
 * RegistryKey that RegCloseKey deletes. Nothing is cached: every query, set and delete parses the
 * whole file again with readValues, and set and delete write the full list back through
 * writeValues. HKEY_CURRENT_USER is the address of a static sentinel; openKey takes it as the only
 * root, and the value calls refuse it as a key.
 */
#include "WinRegistry.h"

#include "FileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

namespace win {

// What an HKEY points to: the key's file and whether set and delete may write it.
struct RegistryKey {
    std::filesystem::path file;
    bool writable = false;
};

namespace {

RegistryKey currentUserRoot;
std::mutex folderMutex;
std::string folderOverride;

// A key file above 1 MiB is read as holding nothing, and a single value is capped at 64 KiB both
// when it is read and when it is set.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxValueBytes = 1 << 16;

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Folds ASCII case byte by byte; the cast to unsigned char keeps tolower away from negative chars.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A null name is the default value and passes; a tab or line break in a name would split a line of
// the file.
bool validName(const char* name)
{
    if (!name)
        return true;
    for (const char* p = name; *p; ++p)
        if (*p == '\t' || *p == '\n' || *p == '\r')
            return false;
    return std::strlen(name) < 256;
}

// Splits on either slash and drops empty, "." and ".." parts, so no key reaches outside the
// folder; a leading Software is stripped in any case. "Software\A\\B\key" becomes
// <folder>/A/B/key.reg, while "Software" alone leaves no part and gives an empty path.
std::filesystem::path keyFile(const char* subKey)
{
    std::string s = subKey ? subKey : "";
    std::vector<std::string> parts;
    std::string part;
    for (char c : s + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty() && part != "." && part != "..")
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!parts.empty() && lower(parts.front()) == "software")
        parts.erase(parts.begin());
    if (parts.empty())
        return {};
    std::filesystem::path p = registryFolder();
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        p /= parts[i];
    return p / (parts.back() + ".reg");
}

// File form: one value a line, "name<TAB>type<TAB>hex bytes". whole, when given, tells
// whether every line of the file was read.
std::vector<Value> readValues(const std::filesystem::path& file, bool* whole = nullptr)
{
    std::vector<Value> out;
    if (whole)
        *whole = false;
    std::FILE* f = openRegularFileStream(file.string());
    if (!f)
        return out;
    std::string text;
    char chunk[4096];
    // Reading stops once the text passes the limit, at most one chunk past it, so an oversized
    // file is refused without being loaded whole.
    for (size_t n; text.size() <= kMaxFileBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError || text.size() > kMaxFileBytes)
        return out;
    // Every line is counted, but a skipped line is not taken, so whole turns false. An empty file
    // gives 0 lines and 0 taken, and counts as whole.
    size_t lines = 0, taken = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lines;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        Value v;
        v.name = line.substr(0, t1);
        char* end = nullptr;
        std::string typeText = line.substr(t1 + 1, t2 - t1 - 1);
        unsigned long type = std::strtoul(typeText.c_str(), &end, 10);
        // strtoul must consume the whole field: "4" passes, while "4x", "" and "12" are skipped.
        if (typeText.empty() || *end != '\0' || type > 11)
            continue;
        v.type = DWORD(type);
        std::string hex = line.substr(t2 + 1);
        if (hex.size() % 2 != 0 || hex.size() / 2 > kMaxValueBytes)
            continue;
        bool ok = true;
        for (size_t i = 0; i < hex.size() && ok; i += 2) {
            // Maps one hex digit in either case, "a" to 10; any other character clears ok and the
            // line is dropped.
            auto digit = [&](char c) -> int {
                if (c >= '0' && c <= '9')
                    return c - '0';
                c = char(std::tolower(static_cast<unsigned char>(c)));
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                ok = false;
                return 0;
            };
            int hi = digit(hex[i]);
            int lo = digit(hex[i + 1]);
            v.data.push_back(BYTE(hi * 16 + lo));
        }
        if (!ok)
            continue;
        ++taken;
        // Names match case-insensitively: a later line with the same name replaces the earlier
        // one, and both count as taken.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const Value& o) { return lower(o.name) == lower(v.name); });
        if (same != out.end())
            *same = std::move(v);
        else
            out.push_back(std::move(v));
    }
    if (whole)
        *whole = taken == lines;
    return out;
}

// Writes the values in list order, with the type in decimal and the bytes as lower-case hex pairs,
// byte 0xAB becoming "ab". An empty list writes an empty file.
bool writeValues(const std::filesystem::path& file, const std::vector<Value>& values)
{
    std::ostringstream text;
    static const char* digits = "0123456789abcdef";
    for (const Value& v : values) {
        text << v.name << '\t' << v.type << '\t';
        for (BYTE b : v.data)
            text << digits[b >> 4] << digits[b & 15];
        text << '\n';
    }
    const std::string s = text.str();
    return replaceFileAtomically(file.string(), s.data(), s.size());
}

// result is cleared first, so every failure hands back nullptr. A missing file fails an open, but
// on create writeValues makes it empty, along with its folders. The key is writable on create, or
// when access holds a bit of KEY_WRITE that KEY_READ lacks: KEY_WRITE & ~KEY_READ is 0x6, so
// KEY_READ alone gives a read-only key and KEY_ALL_ACCESS a writable one.
LONG openKey(HKEY root, const char* subKey, REGSAM access, HKEY* result, bool create)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (root != HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    std::filesystem::path file = keyFile(subKey);
    if (file.empty())
        return ERROR_INVALID_PARAMETER;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        if (!writeValues(file, {}))
            return ERROR_ACCESS_DENIED;
    }
    *result = new RegistryKey{file, (access & KEY_WRITE & ~KEY_READ) != 0 || create};
    return ERROR_SUCCESS;
}

} // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

void setRegistryFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex);
    folderOverride = folder;
}

// An override wins. Otherwise XDG_CONFIG_HOME is used when it starts with a slash, else
// $HOME/.config, or ./.config when HOME is unset or empty.
std::string registryFolder()
{
    {
        std::lock_guard<std::mutex> lock(folderMutex);
        if (!folderOverride.empty())
            return folderOverride;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

std::string registryKeyFile(const char* subKey)
{
    return keyFile(subKey).string();
}

// Only ENOENT counts as absent; any other stat failure falls through to readValues, which then
// reports the file as not whole.
bool registryFileReadable(const std::string& file)
{
    struct stat st {};
    // No file, or a link to none: a write makes it.
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    bool whole = false;
    readValues(file, &whole);
    return whole;
}

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    return openKey(root, subKey, access, result, false);
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, HKEY* result,
                     DWORD* disposition)
{
    if (disposition)
        *disposition = 0;
    return openKey(root, subKey, access, result, true);
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (!key || key == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    // A buffer without a size to check it against is refused.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    const std::string wanted = lower(name ? name : "");
    for (const Value& v : readValues(key->file)) {
        if (lower(v.name) != wanted)
            continue;
        if (type)
            *type = v.type;
        const DWORD have = DWORD(v.data.size());
        // Too small a buffer gets the needed size back with ERROR_MORE_DATA, the type already
        // written: an 8-byte value asked for with *size 4 sets *size to 8. With data null, only
        // the type and size are answered.
        if (data && *size < have) {
            *size = have;
            return ERROR_MORE_DATA;
        }
        if (data)
            std::copy(v.data.begin(), v.data.end(), data);
        if (size)
            *size = have;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!key || key == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    if (!validName(name) || (size && !data) || size > kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    std::vector<Value> values = readValues(key->file);
    Value v{name ? name : "", type, std::vector<BYTE>(data, data + size)};
    auto same = std::find_if(values.begin(), values.end(),
                             [&](const Value& o) { return lower(o.name) == lower(v.name); });
    // An existing value with the same name in any case is replaced, and its spelling with it.
    if (same != values.end())
        *same = std::move(v);
    else
        values.push_back(std::move(v));
    return writeValues(key->file, values) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    if (!key || key == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    std::vector<Value> values = readValues(key->file);
    const std::string wanted = lower(name ? name : "");
    // Every value of that name is removed; when none matches, the file is left as it was.
    auto it = std::remove_if(values.begin(), values.end(), [&](const Value& o) { return lower(o.name) == wanted; });
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    values.erase(it, values.end());
    return writeValues(key->file, values) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key)
{
    // The root sentinel is never deleted; any other handle must come from openKey and be closed
    // once.
    if (!key || key == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

} // namespace win
