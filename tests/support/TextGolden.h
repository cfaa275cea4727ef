#pragma once
// A stored text compared line by line, so that a failure names the first line that moved
// instead of a hash that changed. BRAKMOR_REGENERATE_GOLDEN=1 rewrites the file; on a
// difference the text got is left in the test's temporary folder for a diff.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void expectTextLines(const std::string& path, const std::string& got, bool regenerate)
{
    if (regenerate) {
        std::ofstream(path) << got;
        return;
    }
    const std::string gotPath = ::testing::TempDir() + std::filesystem::path(path).filename().string() + ".got";
    std::ifstream in(path);
    if (!in) {
        std::ofstream(gotPath) << got;
        ADD_FAILURE() << "missing " << path << "; the text got is in " << gotPath;
        return;
    }
    std::stringstream stored;
    stored << in.rdbuf();
    const std::vector<std::string> want = textLines(stored.str());
    const std::vector<std::string> have = textLines(got);
    for (size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(end)";
        const std::string h = i < have.size() ? have[i] : "(end)";
        if (w != h) {
            std::ofstream(gotPath) << got;
            ADD_FAILURE() << path << " line " << i + 1 << " moved: stored \"" << w << "\", got \"" << h
                          << "\" (the text got is in " << gotPath << ")";
            return;
        }
    }
}
