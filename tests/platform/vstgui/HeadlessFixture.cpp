#include "HeadlessFixture.h"

#include <filesystem>

namespace brakmor::test {

std::string testOutputPath(const std::string& fileName)
{
    std::filesystem::path dir(BRAKMOR_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

} // namespace brakmor::test
