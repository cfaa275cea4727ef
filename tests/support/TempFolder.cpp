#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "WinRegistry.h"

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brakmor-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp rewrites the X's in place, hence a writable copy.
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    folder = name.data();
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(folder, ec);
}

ScopedRegistry::ScopedRegistry()
{
    win::setRegistryFolder(folder.path());
}

ScopedRegistry::~ScopedRegistry()
{
    win::setRegistryFolder("");
}
