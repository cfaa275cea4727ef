#include "DebugOutput.h"

#include <atomic>
#include <cstdio>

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
    std::fputs(text, stderr);
}

DebugSink setDebugSink(DebugSink sink)
{
    return currentSink.exchange(sink, std::memory_order_acq_rel);
}
} // namespace win
