/*
 * Applies the user's defaults to a new engine. applyUserSettings stores parameter values directly
 * and then recomputes the values derived from them. LoadDefaultPattern sets its parameters through
 * setParameter before putting the default pattern into the current bank slot.
 */
#include "BrakmorSynth.h"

void BrakmorSynth::applyUserSettings(const UserSettingValues& settings)
{
    for (const auto& [id, value] : settings.params)
        if (id < kNumParams)
            param[id] = value;
    // Direct stores bypass setParameter, so the glide length and the MIDI-out transpose are
    // recomputed here.
    glideLength = glideSamples(param[kSlideTime]);
    if (settings.randomFlags)
        randomFlags = *settings.randomFlags;
    nobypassdetect = settings.noBypassDetect ? 1 : 0;
    sentTranspose = MidiOutQueue::transposeOf(param[kMidiOutTranspose]);
}

void BrakmorSynth::LoadDefaultPattern(DefaultPattern defaultPattern)
{
    if (!defaultPattern.pattern)
        return;
    for (const auto& [id, value] : defaultPattern.params)
        setParameter(id, value);
    replacePattern(currentIndex, std::move(defaultPattern.pattern));
    // Only a new engine takes it, before any block: the pointer can follow at once.
    currentPattern = bank->getPattern(currentIndex);
}
