#include "DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace win {
namespace {
std::atomic<DebugSink> currentSink{nullptr};
}

void OutputDebugStringA(const char* text)
{
    if (!text)
        return;
    if (DebugSink sink = currentSink.load(std::memory_order_acquire)) {
        sink(text);
        return;
    }
    // A debugger takes each text as a record of its own; on a console, one that does not end
    // its line would run into the next.
    const size_t length = std::strlen(text);
    if (length == 0)
        return;
    flockfile(stderr);
    std::fputs(text, stderr);
    if (text[length - 1] != '\n')
        std::fputc('\n', stderr);
    funlockfile(stderr);
}

DebugSink setDebugSink(DebugSink sink)
{
    return currentSink.exchange(sink, std::memory_order_acq_rel);
}
} // namespace win
