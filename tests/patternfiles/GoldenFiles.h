#pragma once
#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

#include "FileTestSupport.h"

// Compares bytes with data/golden/<name>; with BRAKMOR_REGENERATE_GOLDEN=1 in the
// environment it writes them there instead.
inline void expectGolden(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = testData("golden/" + name);
    if (std::getenv("BRAKMOR_REGENERATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeBytes(path, bytes);
        return;
    }
    const std::vector<uint8_t> golden = readBytes(path);
    ASSERT_FALSE(golden.empty()) << "missing golden file " << path;
    EXPECT_EQ(bytes, golden) << "differs from " << path;
}

// Puts the process under a comma-decimal locale for its lifetime: the C library's
// German locale when it is installed, and always a C++ global locale whose decimal
// point is ','.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() : oldCpp(std::locale())
    {
        if (const char* old = std::setlocale(LC_ALL, nullptr))
            oldC = old;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name)) {
                cLocaleIsGerman = true;
                break;
            }
        std::locale::global(std::locale(std::locale::classic(), new Comma));
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, oldC.c_str());
        std::locale::global(oldCpp);
    }
    bool cLocaleIsGerman = false;

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::string oldC = "C";
    std::locale oldCpp;
};
