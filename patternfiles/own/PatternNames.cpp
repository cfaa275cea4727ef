#include "PatternNames.h"

#include "StringHelpers.h"

// Example: "/x/Acid Line.v2.303" gives "Acid Line.v2", while "/x/README" gives "".
std::string patternNameFromPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return {};
    return cutUtf8(file.substr(0, dot), 24);
}
