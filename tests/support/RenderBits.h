#pragma once
// The exact bits of a render, kept beside its stored render: the stored renders are compared
// within float rounding, these catch any change at all. A file holds the sample count and
// an FNV-1a hash of the raw float bytes; BRAKMOR_REGENERATE_GOLDEN=1 rewrites it with the
// render.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

inline std::string renderBits(const std::vector<float>& samples)
{
    uint64_t h = 0xcbf29ce484222325ull;
    const auto* p = reinterpret_cast<const unsigned char*>(samples.data());
    for (size_t i = 0; i < samples.size() * sizeof(float); ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    char text[64];
    std::snprintf(text, sizeof text, "%zu %016llx\n", samples.size(), static_cast<unsigned long long>(h));
    return text;
}

inline void expectRenderBits(const std::string& path, const std::vector<float>& samples, bool regenerate)
{
    const std::string got = renderBits(samples);
    if (regenerate) {
        std::ofstream(path) << got;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "missing " << path;
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << "the render is not bit-identical to the one recorded in " << path;
}
