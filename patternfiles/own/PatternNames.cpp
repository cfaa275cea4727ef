#include "PatternNames.h"

namespace {
bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
}

std::string cutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Back up over the continuation bytes of a character that the cut would split.
    while (end > 0 && isContinuationByte(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

std::string patternNameFromPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return {};
    return cutUtf8(file.substr(0, dot), 24);
}
