/*
 * Turns a "303" file read by PatternFile into an ImportedPattern for importTarget. Steps are
 * copied into the message a quarter beat apart. A "default" name gives way to the name taken from
 * the path. The checked parameter values become settings, leaving out session values and any
 * outside 0..1, and the legacy flag is added last.
 */
#include "BrakmorPatternReader.h"

#include "EngineTypes.h"
#include "PatternFile.h"
#include "PatternNames.h"

namespace {

// Left as they are by an import: they belong to the session, not to the pattern.
bool skippedOnImport(int id)
{
    return id == kPatternTrigger || id == kSyncType || id == kInternalTempo || id == kRecordPattern;
}

} // namespace

std::optional<ImportedPattern> importBrakmorPattern(const std::string& path, int32_t importTarget)
{
    const std::optional<PatternFile> file = PatternFile::read(path);
    if (!file)
        return std::nullopt;

    ImportedPattern result;
    PatternMessage& message = result.message;
    message.index = importTarget;
    message.length = static_cast<int32_t>(file->steps.size());
    for (int i = 0; i < message.length; ++i) {
        const PatternFileStep& from = file->steps[i];
        PatternMessageStep& to = message.steps[i];
        to.note = from.note;
        to.slide = from.slide != 0;
        to.accent = from.accent != 0;
        // Step i starts at i quarter beats, so step 6 starts at 1.5.
        to.position = i * 0.25;
        // Without fine values in the file, these three fields stay as the message step already
        // holds them.
        if (file->hasFineValues()) {
            to.fineTune = from.fineTune;
            to.fineTime = from.fineTime;
            to.pan = from.pan;
        }
    }

    message.name = file->name;
    // A non-empty name from the path replaces "default"; an empty one leaves "default" in place.
    if (message.name == "default") {
        const std::string fromPath = patternNameFromPath(path);
        if (!fromPath.empty())
            message.name = fromPath;
    }

    const std::vector<float> values = file->checkedParams("BrakmorEditor::importBrakmorPattern");
    for (int id = 0; id < static_cast<int>(values.size()); ++id) {
        if (skippedOnImport(id))
            continue;
        float v = values[id];
        if (id == kDistoSelect && file->scalesDistoSelect())
            v *= 1.25f; // in single precision, so 0.8 gives exactly 1
        // Out-of-range values are dropped, not clamped, so the engine keeps its current value for
        // them.
        if (v >= 0.0f && v <= 1.0f)
            result.params.push_back({static_cast<uint32_t>(id), v});
    }
    // Always appended, after every kept value, so it is set last.
    result.params.push_back({kLegacy, file->legacyOn() ? 1.0 : 0.0});
    return result;
}
