/*
 * Turns the direct voice's notes into calls on the bass voice. A note-on with no key held starts a
 * fresh note and fades out a releasing one. A note-on with keys held glides legato, and a note-off
 * glides to the newest key still held or starts the release. sample() in the header consumes the
 * releasing, declick and samplesSinceNote state set here.
 */
#include "MidiInVoice.h"

#include <cmath>

#include "PlayableKeys.h"

using namespace playable_keys;

namespace {
constexpr int32_t kQueuedNoteOffVelocity = 48;
} // namespace

void MidiInVoice::play(const Drive& d, const MidiInEvent& e, bool queued)
{
    if (e.type == MidiInEvent::kNoteOn)
        noteOn(d, e.note, e.velocity);
    else if (e.type == MidiInEvent::kNoteOff)
        noteOff(d, e.note, queued ? kQueuedNoteOffVelocity : e.velocity);
}

void MidiInVoice::serveReset()
{
    if (resetRequest.exchange(0)) {
        held.clear();
        playing = 0;
    }
}

void MidiInVoice::noteOn(const Drive& d, int32_t key, int32_t velocity)
{
    // Maps the knob 0..1 onto 10..117; for example 0.5 gives ceil(53.5) + 10 = 64, so velocity 65
    // and up accents.
    const int32_t threshold = int32_t(std::ceil(d.velocityThreshold * 107.0f)) + 10;
    const bool accented = velocity > threshold;

    if (held.anyHeld()) {
        // Legato: the phase and envelopes run on, the pitch glides.
        samplesSinceNote = 0;
        if (accented)
            d.voice.accentDirect(false);
        // An unplayable key returns before held.press, so it is never recorded as held.
        if (!playable(key))
            return;
        glideTo(d, key);
    } else {
        if (releasing) {
            // The old note fades out over 110 samples under the new one.
            releasing = 0;
            releaseGain = 1.0;
            d.voice.clearFilter();
            // sample() steps this offset toward zero by lastOutput / 110 per sample, which smooths
            // the jump left by restarting the voice.
            declickOffset = lastOutput;
            declickStep = double(lastOutput) / kDeclickSamples;
        }
        d.voice.restartDirect();
        if (!playable(key))
            return;
        samplesSinceNote = 0;
        d.frequency = d.noteFrequency[noteOfKey(key)];
        if (accented)
            d.voice.accentDirect(d.cutoffRaise);
        playing = 1;
        releaseGain = 1.0;
    }
    held.press(key);
}

void MidiInVoice::noteOff(const Drive& d, int32_t key, int32_t velocity)
{
    held.release(key);
    const int32_t target = held.newest();
    // No key is held any more, so sample() ramps releaseGain to zero over kReleaseSamples.
    if (target < 0) {
        releasing = 1;
        return;
    }
    samplesSinceNote = 0;
    if (velocity > kAccentVelocity)
        d.voice.accentDirect(true);
    if (playable(target))
        glideTo(d, target);
}

void MidiInVoice::glideTo(const Drive& d, int32_t key)
{
    const double target = d.noteFrequency[noteOfKey(key)];
    // A glide needs a positive, finite current frequency; without one, the glide is stopped
    // instead.
    if (!(d.frequency > 0.0) || !std::isfinite(d.frequency)) {
        d.voice.stopGlide();
        return;
    }
    d.voice.glide(d.frequency, target, d.tuning, d.glideLength);
}
