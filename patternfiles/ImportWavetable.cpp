#include "BrakmorSynth.h"
#include "EngineFiles.h"
#include "UserWavetable.h"

static_assert(kUserWavetablePeriod == Wavetables::kPeriod);

void importWavetable(BrakmorSynth& engine, const std::string& path)
{
    if (!engine.voice.wavetables)
        return;
    const std::optional<WavetablePeriod> period = readWavetablePeriod(path);
    if (!period)
        return; // the oscillator keeps its table
    engine.voice.wavetables->publishUser(Wavetables::makeUserTable(period->data()));
}
