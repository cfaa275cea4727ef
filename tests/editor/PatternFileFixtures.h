#pragma once
// Small pattern files for the editor's import tests.
#include "PatternFile.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace brakmor::test {

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An own pattern file of 16 steps named `name`, whose sound values are all 0.5.
inline std::string ownPattern(const std::string& name)
{
    PatternFile f;
    f.steps.assign(16, PatternFileStep{1, 0, 0});
    f.name = name;
    f.params.assign(PatternFile::kMaxParams, 0.5f);
    const std::vector<uint8_t> bytes = f.toBytes();
    return {bytes.begin(), bytes.end()};
}

// ABL2 text of two steps.
inline const char* const kAbl2 = "; ABL2 Meta tag: 2\r\nC-2101\r\nC-2100\r\n";

} // namespace brakmor::test
