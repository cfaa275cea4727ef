#include <algorithm>

#include "BrakmorSynth.h"

// The facade's side of the direct (MIDI In) voice: its note rings and queue, and its render.

void BrakmorSynth::midiInReset()
{
    midiVoice.resetRequest = 1;
}

bool BrakmorSynth::midiInNoteOn(int32_t note, int32_t velocity)
{
    if (syncType != kMidiIn || !KeyStamps::valid(note))
        return false;
    return uiNotes.push(MidiInEvent{MidiInEvent::kNoteOn, note, 0, velocity});
}

bool BrakmorSynth::midiInNoteOff(int32_t note, int32_t velocity)
{
    if (syncType != kMidiIn || !KeyStamps::valid(note))
        return false;
    return uiNotes.push(MidiInEvent{MidiInEvent::kNoteOff, note, 0, velocity});
}

void BrakmorSynth::playMidiInEvent(const MidiInEvent& e, bool queued)
{
    if (syncType != kMidiIn || !KeyStamps::valid(e.note))
        return;
    midiVoice.play({voice, frequency, noteFrequency, param[kVelocityThreshold], param[kCutoffRaise] != 0.0f,
                    param[kTuning], glideLength},
                   e, queued);
}

void BrakmorSynth::midiInBeginBlock()
{
    midiVoice.rendered = 1;
    midiVoice.serveReset();
    MidiInEvent e;
    while (uiNotes.pop(e))
        playMidiInEvent(e, false);
    midiIn.read = 0;
}

void BrakmorSynth::midiInEndBlock()
{
    if (!midiVoice.rendered) {
        if (syncType == kMidiIn && clock.isStopped()) {
            // The direct voice is live but this block was not rendered: its keys still
            // go down and up, so none is left hanging.
            midiInBeginBlock();
            while (const MidiInEvent* e = midiIn.next())
                playMidiInEvent(*e, true);
        } else {
            uiNotes.discard();
        }
    }
    midiVoice.rendered = 0;
    midiIn.clear();
}

void BrakmorSynth::renderMidiVoice(float* left, float* right, int32_t n)
{
    playMidiVoice(left, n, sampleRate, 1.0, false);
    if (right != left)
        std::copy(left, left + n, right);
}

void BrakmorSynth::renderMidiVoiceAt44k(float* work, int32_t m)
{
    const double hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    playMidiVoice(work, m, 44100.0, 44100.0 / hostRate, true);
}

// Event offsets count host samples; the render runs c times faster.
void BrakmorSynth::playMidiVoice(float* out, int32_t n, double sr, double c, bool at44k)
{
    std::fill(out, out + n, 0.0f);
    midiInBeginBlock();
    // The voice plays the block at the pitch it starts with.
    const double hz = pitchBendFactor * frequency;
    voice.beginDirectBlock(voiceKnobs(), n, sr, hz, at44k);
    for (int32_t i = 0; i < n; ++i) {
        while (const MidiInEvent* e = midiIn.due(int32_t(i / c)))
            playMidiInEvent(*e, true);
        out[i] = midiVoice.sample(voice, i, sr, hz, frequency, glideLength);
    }
    while (const MidiInEvent* e = midiIn.next())
        playMidiInEvent(*e, true);
    midiIn.clear();
}
