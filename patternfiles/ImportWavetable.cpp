/*
 * Loads one period from a WAV file and publishes it as the oscillator's user table; without
 * oscillator tables or a readable period, nothing changes.
 */
#include "BrakmorSynth.h"
#include "EngineFiles.h"
#include "UserWavetable.h"

static_assert(kUserWavetablePeriod == Wavetables::kPeriod);

void importWavetable(BrakmorSynth& engine, const std::string& path)
{
    if (!engine.oscillatorTables())
        return;
    const std::optional<WavetablePeriod> period = readWavetablePeriod(path);
    if (!period)
        return; // the oscillator keeps its table
    engine.oscillatorTables()->publishUser(Wavetables::makeUserTable(period->data()));
}
