/*
 * Helpers for the headless tests: an output folder for images that is created when first asked
 * for, one colour laid over an opaque one at an alpha out of 255, and colour text.
 */
#include "HeadlessFixture.h"

#include <cmath>
#include <filesystem>

namespace brakmor::test {

std::string testOutputPath(const std::string& fileName)
{
    std::filesystem::path dir(BRAKMOR_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

CColor blend(CColor under, CColor over, int alpha)
{
    // Rounded to nearest: o = 255, u = 0, alpha 128 gives lround(32640 / 255.0) = 128.
    auto mix = [alpha](int u, int o) { return uint8_t(std::lround((o * alpha + u * (255 - alpha)) / 255.0)); };
    return CColor(mix(under.red, over.red), mix(under.green, over.green), mix(under.blue, over.blue), 255);
}

std::string colourText(CColor c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

} // namespace brakmor::test
