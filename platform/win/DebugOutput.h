#pragma once

// The debugger output of the product code: one text at a time to standard error, each on a
// line of its own. Tests catch the texts with a sink of their own.
namespace win {
void OutputDebugStringA(const char* text);

using DebugSink = void (*)(const char* text);
// Replaces where the texts go (nullptr: standard error again); answers the previous sink.
DebugSink setDebugSink(DebugSink sink);
} // namespace win
