/*
 * Builds the user's default pattern from a parsed PatternFile. Steps, name and fine values go into
 * a new Pattern. The stored values, checked and filtered, become id/value pairs, with Legacy
 * appended last.
 */
#include "DefaultPattern.h"

#include "EngineTypes.h"
#include "PatternFile.h"
#include "PatternNames.h"
#include "StepBounds.h"

namespace {

// Left as the engine has them: they belong to the session, not to the pattern.
bool keptByDefaultPattern(int id)
{
    return id == kSlideTime || id == kPatternTrigger || id == kSyncType || id == kInternalTempo || id == kRecordPattern;
}

} // namespace

std::optional<DefaultPattern> readDefaultPattern(const std::string& path)
{
    const std::optional<PatternFile> file = PatternFile::read(path);
    if (!file)
        return std::nullopt;

    const int32_t length = static_cast<int32_t>(file->steps.size());
    auto pattern = std::make_unique<Pattern>(length);
    for (int32_t i = 0; i < length; ++i) {
        const PatternFileStep& step = file->steps[i];
        // Steps sit a quarter apart, so step 3 is at 0.75.
        pattern->setPosition(i, i * 0.25);
        pattern->setNote(i, boundedNote(step.note));
        pattern->setSlide(i, step.slide != 0);
        pattern->setAccent(i, step.accent != 0);
    }

    std::string name = file->name;
    if (name == "default") {
        const std::string fromPath = patternNameFromPath(path);
        if (!fromPath.empty())
            name = fromPath;
    }
    pattern->setName(name);

    // Out-of-range values are reported under this reader name and replaced by 0 before use.
    const std::vector<float> values = file->checkedParams("BrakmorSynth::LoadDefaultPattern");
    // Files before version 2 carry no fine values, so their steps keep the Pattern's own.
    if (file->hasFineValues()) {
        for (int32_t i = 0; i < length; ++i) {
            pattern->setFineTune(i, static_cast<float>(boundedFine(file->steps[i].fineTune)));
            pattern->setFineTime(i, static_cast<float>(boundedFine(file->steps[i].fineTime)));
            pattern->setPan(i, static_cast<float>(boundedFine(file->steps[i].pan)));
        }
    }

    DefaultPattern result;
    for (int id = 0; id < static_cast<int>(values.size()); ++id) {
        if (keptByDefaultPattern(id))
            continue;
        float v = values[id];
        // Only version 2 files are scaled: 0.8 becomes 1.0, and 0.9 becomes 1.125.
        if (id == kDistoSelect && file->scalesDistoSelect())
            v *= 1.25f; // applied even above 1: the last distortion model
        result.params.emplace_back(static_cast<uint32_t>(id), v);
    }
    // Legacy is not among the stored values. It comes from the version and the stored legacy field
    // through legacyOn.
    result.params.emplace_back(kLegacy, file->legacyOn() ? 1.0 : 0.0);
    result.pattern = std::move(pattern);
    return result;
}
