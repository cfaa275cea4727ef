#include "BrakmorSynth.h"
#include "UserWavetable.h"

static_assert(kUserWavetablePeriod == Wavetables::kPeriod);

void BrakmorSynth::importWavetable(const std::string& path)
{
    if (!voice.wavetables)
        return;
    const std::optional<WavetablePeriod> period = readWavetablePeriod(path);
    if (!period)
        return; // the oscillator keeps its table
    voice.wavetables->publishUser(Wavetables::makeUserTable(period->data()));
}
