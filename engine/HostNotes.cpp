/*
 * Routes host notes by the current clock source. In MIDI In mode a note goes to the direct voice's
 * per-block queue and to the keyboard display. Under host sync it feeds pattern recording, and in
 * arp mode it transposes the pattern and starts or stops the transport. Notes below 32 choose a
 * pattern under host sync and arp. recordHeldKeys later writes the held keys and the bend
 * direction into the playing step; outside recording, pitch bend scales the voice frequency.
 */
#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"
#include "midi/PlayableKeys.h"

using namespace playable_keys;

namespace {
constexpr int32_t kPatternKeys = 32; // host notes below this select a pattern
} // namespace

// For the MIDI In voice at its sample, and for the keyboard display.
void BrakmorSynth::queueMidiInNote(const MidiInEvent& e, bool down)
{
    midiIn.append(e);
    showKey(e.note, down);
    // keyboardNotes is raised only when the display ring took the event; a full ring drops the
    // display copy, but the voice still gets the note.
    if (midiInDisplay.push(e))
        keyboardNotes = 1;
}

void BrakmorSynth::noteOn(int32_t note, int32_t velocity, int32_t offset)
{
    // Invalid notes are dropped before any mode sees them, so showKey never indexes with them.
    if (!KeyStamps::valid(note))
        return;
    switch (syncType) {
    case kMidiIn:
        queueMidiInNote({MidiInEvent::kNoteOn, note, offset, velocity}, true);
        break;
    case kHostSync:
        // Under host sync, keys below 32 also reach trackRecordKey, which ignores them, so they
        // only select a pattern.
        trackRecordKey(note, velocity, true);
        if (note < kPatternKeys)
            patternTriggerNote = note;
        break;
    case kArp:
        if (note < kPatternKeys)
            patternTriggerNote = note;
        else if (playable(note))
            arpKeyDown(note);
        break;
    default:
        break;
    }
}

void BrakmorSynth::noteOff(int32_t note, int32_t velocity, int32_t offset)
{
    if (!KeyStamps::valid(note))
        return;
    switch (syncType) {
    case kMidiIn:
        queueMidiInNote({MidiInEvent::kNoteOff, note, offset, velocity}, false);
        break;
    case kHostSync:
        trackRecordKey(note, velocity, false);
        break;
    case kArp:
        if (playable(note))
            arpKeyUp(note);
        break;
    default:
        break;
    }
}

void BrakmorSynth::arpKeyDown(int32_t note)
{
    // Transposition is relative to note 60: key 62 plays the pattern 2 semitones up.
    arpTranspose = note - 60;
    // Only the first key of a chord restarts the transport, so legato playing changes the
    // transposition without restarting.
    if (!arpHeldKeys.anyHeld())
        restartTransport();
    arpHeldKeys.press(note);
}

void BrakmorSynth::arpKeyUp(int32_t note)
{
    arpHeldKeys.release(note);
    // Falls back to the newest key still held; a negative result means no key is held, which stops
    // the transport.
    const int32_t newest = arpHeldKeys.newest();
    if (newest < 0)
        stopTransport();
    else
        arpTranspose = newest - 60;
}

void BrakmorSynth::applyPitchBend(double x)
{
    if (!std::isfinite(x))
        return;
    const double v = x - 0.5;
    // While recording under host sync, bend acts as a slide switch: beyond 0.1 either side of
    // centre it sets bendUp or bendDown for recordHeldKeys and leaves the pitch alone.
    if (param[kRecordPattern] != 0.0f && syncType == kHostSync) {
        recordKeys.bendDown = v < -0.1 ? 1 : 0;
        recordKeys.bendUp = v > 0.1 ? 1 : 0;
        return;
    }
    // With a range of r semitones, full bend (v = ±0.5) gives a factor of 2^(±r/12);
    // kPitchbendRange 1.0 gives r = 12 and a factor of 2. The cast truncates, so 0.55 gives 6.
    const int32_t range = int32_t(12.0f * param[kPitchbendRange]);
    pitchBendFactor = std::pow(2.0, 2.0 * v * range / 12.0);
}

void BrakmorSynth::showKey(int32_t note, bool down)
{
    // Note 70 lands in word 1, bit 6.
    Relaxed<uint64_t>& word = keyboardKeys[note / 64];
    const uint64_t bit = uint64_t(1) << (note % 64);
    word = down ? word | bit : word & ~bit;
}

bool BrakmorSynth::keyboardKeyDown(int32_t note) const
{
    if (note < 0 || note > 127)
        return false;
    return (keyboardKeys[note / 64] >> (note % 64) & 1) != 0;
}

void BrakmorSynth::trackRecordKey(int32_t key, int32_t velocity, bool down)
{
    if (key < kPatternKeys)
        return;
    if (down)
        recordKeys.press(key, velocity);
    else
        recordKeys.release(key);
}

void BrakmorSynth::recordHeldKeys()
{
    Pattern* p = currentPattern;
    const int32_t playingStep = clock.playingStepIndex();
    // Nothing is recorded without a pattern, or while the clock's step lies outside the step
    // array.
    if (!p || playingStep < 0 || playingStep >= Pattern::kMaxSteps)
        return;
    PatternStep& step = p->steps[size_t(playingStep)];
    RecordKeys& r = recordKeys;

    // Bend up writes a slide and bend down clears one; with neither, the step's slide stays as it
    // was.
    const bool slideWritten = r.bendUp || r.bendDown;
    if (r.bendUp)
        step.slide = true;
    else if (r.bendDown)
        step.slide = false;

    const int32_t count = r.rebuild();
    // With no keys held, the counter restarts so the next chord begins at its first key; a slide
    // change alone still counts as an edit.
    if (count == 0) {
        r.stepCounter = 0;
        if (slideWritten)
            patternChanged = 1;
        return;
    }

    // Held keys are used in turn, one per step: with three keys, steps take list[0], list[1],
    // list[2], list[0], and so on.
    const int32_t key = r.list[r.stepCounter % count];
    const int32_t v = std::max(noteOfKey(key), 0);
    // The top playable key is the top of the range, as everywhere else.
    step.writeNote(v <= noteOfKey(kHighestKey) ? v : 0);
    step.accent = r.lastVelocity > kAccentVelocity;
    // Wraps to 0 instead of overflowing the signed counter.
    r.stepCounter = r.stepCounter == INT32_MAX ? 0 : r.stepCounter + 1;
    patternChanged = 1;
}

int32_t BrakmorSynth::takeKeyboardNotes(MidiInEvent* out, int32_t maxCount)
{
    int32_t n = 0;
    // Moves at most maxCount events into out; the rest wait for the next call.
    while (n < maxCount && midiInDisplay.pop(out[n]))
        ++n;
    return n;
}
