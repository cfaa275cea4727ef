/*
 * Saves the edited pattern and the current values as a version-3 pattern file, then keeps the
 * pattern's name in step with the name written.
 */
#include <algorithm>
#include <cstdio>

#include "SavedState.h"
#include "EngineFiles.h"
#include "FileReplace.h"
#include "PatternFile.h"
#include "PatternNames.h"
#include "StringHelpers.h"

bool savePatternFile(SavedState& state, const std::string& path)
{
    if (path.empty())
        return false;
    Pattern* pattern = state.editPattern();
    if (!pattern)
        return false;

    PatternFile file;
    file.version = PatternFile::kWrittenVersion;
    file.name = patternNameFromPath(path);
    // The user default file is named after the pattern instead of the file.
    if (file.name == "userdefault")
        file.name = pattern->name;
    file.name = cutUtf8(file.name, PatternFile::kMaxNameLength);

    // At least one step is written, since parse refuses zero.
    const int32_t length = std::clamp<int32_t>(pattern->length, 1, Pattern::kMaxSteps);
    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& s = pattern->steps[i];
        PatternFileStep step;
        // Only the low byte of the note survives, read as signed: 200 is stored as -56.
        step.note = static_cast<int8_t>(s.note & 0xFF);
        step.slide = s.slide ? 1 : 0;
        step.accent = s.accent ? 1 : 0;
        step.fineTune = s.fineTune;
        step.fineTime = s.fineTime;
        step.pan = s.pan;
        file.steps.push_back(step);
    }
    for (uint32_t id = 0; id < PatternFile::kMaxParams; ++id) {
        float v = state.getParameter(id);
        // Delay Sync is stored as exactly 0 or 1.
        if (id == kDelaySync)
            v = v >= 0.5f ? 1.0f : 0.0f;
        file.params.push_back(v);
    }
    file.legacy = state.getParameter(kLegacy);

    const std::vector<uint8_t> bytes = file.toBytes();
    if (!replaceFileWith(path, bytes.data(), bytes.size()))
        return false;

    // The rename happens only after the write has succeeded.
    if (file.name != pattern->name)
        pattern->setName(file.name);
    return true;
}
