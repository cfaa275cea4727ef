/*
 * Installs a static sink for debug texts while the object lives, then restores the previous sink
 * on destruction. All instances share one list, which each new instance clears.
 */
#pragma once
#include <string>
#include <vector>

#include "DebugOutput.h"

// Catches the debugger texts for the lifetime of the object.
class DebugTexts {
public:
    DebugTexts()
    {
        previous = win::setDebugSink(&DebugTexts::sink);
        // The list is cleared after the sink is installed.
        texts().clear();
    }
    ~DebugTexts() { win::setDebugSink(previous); }
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> all;
        return all;
    }
    bool has(const std::string& text) const
    {
        for (const auto& t : texts())
            if (t == text)
                return true;
        return false;
    }

private:
    static void sink(const char* text) { texts().push_back(text); }
    win::DebugSink previous;
};
