#include <memory>

#include "BrakmorSynth.h"
#include "PatternFile.h"
#include "PatternNames.h"
#include "StepBounds.h"
#include "UserPatternFolder.h"

namespace {

// Left as the engine has them: they belong to the session, not to the pattern.
bool keptByDefaultPattern(int id)
{
    return id == kSlideTime || id == kPatternTrigger || id == kSyncType || id == kInternalTempo ||
           id == kRecordPattern;
}

} // namespace

void BrakmorSynth::LoadDefaultPattern()
{
    const std::string path = userDefaultPatternPath();
    const std::optional<PatternFile> file = PatternFile::read(path);
    if (!file)
        return;

    const int32_t length = static_cast<int32_t>(file->steps.size());
    auto pattern = std::make_unique<Pattern>(length);
    for (int32_t i = 0; i < length; ++i) {
        const PatternFileStep& step = file->steps[i];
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

    const std::vector<float> values = file->checkedParams("BrakmorSynth::LoadDefaultPattern");
    if (file->hasFineValues()) {
        for (int32_t i = 0; i < length; ++i) {
            pattern->setFineTune(i, static_cast<float>(boundedFine(file->steps[i].fineTune)));
            pattern->setFineTime(i, static_cast<float>(boundedFine(file->steps[i].fineTime)));
            pattern->setPan(i, static_cast<float>(boundedFine(file->steps[i].pan)));
        }
    }

    for (int id = 0; id < static_cast<int>(values.size()); ++id) {
        if (keptByDefaultPattern(id))
            continue;
        float v = values[id];
        if (id == kDistoSelect && file->scalesDistoSelect())
            v *= 1.25f; // applied even above 1: the last distortion model
        setParameter(static_cast<uint32_t>(id), v);
    }
    setParameter(kLegacy, file->legacyOn() ? 1.0 : 0.0);

    replacePattern(currentIndex, std::move(pattern));
    // Only the constructor calls this, before any block: the pointer can follow at once.
    currentPattern = bank->getPattern(currentIndex);
}
