#pragma once
// Small images made in the tests and served as resources while a test runs.
#include "ResourceLookup.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace brakmor::test {

// PNG bytes of a w x h image painted by the function (in pixels).
std::vector<uint8_t> makePNG(int w, int h, const std::function<void(cairo_t*)>& paint);

// Serves the given images by name until destroyed; other names are missing.
class TestResources {
public:
    explicit TestResources(std::map<std::string, std::vector<uint8_t>> images);
    ~TestResources();

private:
    std::map<std::string, std::vector<uint8_t>> images;
};

} // namespace brakmor::test
