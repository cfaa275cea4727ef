#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"

using namespace bass_voice;

namespace {
constexpr int32_t kLowestKey = 36; // the keys that sound: 36..95 (notes 1..60)
constexpr int32_t kHighestKey = 95;
constexpr int32_t kAccentVelocity = 82;
constexpr int32_t kQueuedNoteOffVelocity = 48;
constexpr double kAccentBoost = 0.6000000238;
constexpr double kMaxAccentPeak = 5.0;

bool playable(int32_t key)
{
    return key >= kLowestKey && key <= kHighestKey;
}
} // namespace

// The constants of one block of the direct voice.
struct BrakmorSynth::MidiVoiceBlock {
    double sr;        // render rate
    double c;         // 44100 / render rate
    double hz;        // pitch of the whole block: bend * frequency at the block start
    double accent;    // J
    double resonance; // M, from the unsmoothed knob
    double cutoffBase;
    double tuning; // T'
    double envMod;
    float decay;
    bool square;
    bool wavetable;
    int32_t n;
};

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
    if (e.type == MidiInEvent::kNoteOn)
        playMidiInNoteOn(e.note, e.velocity);
    else if (e.type == MidiInEvent::kNoteOff)
        playMidiInNoteOff(e.note, queued ? kQueuedNoteOffVelocity : e.velocity);
}

void BrakmorSynth::playMidiInNoteOn(int32_t note, int32_t velocity)
{
    if (syncType != kMidiIn || !KeyStamps::valid(note))
        return;
    MidiInVoice& v = midiVoice;
    const int32_t threshold = int32_t(std::ceil(param[kVelocityThreshold] * 107.0f)) + 10;
    const bool accented = velocity > threshold;

    if (v.held.anyHeld()) {
        // Legato: the phase and envelopes run on, the pitch glides.
        v.samplesSinceNote = 0;
        if (accented) {
            voice.accentEnv.sweep = 0.0;
            voice.accentEnv.boost = kAccentBoost;
            voice.accentEnv.peak = 2.0;
        }
        if (!playable(note))
            return;
        midiInGlideTo(note);
    } else {
        if (v.releasing) {
            // The old note fades out over 110 samples under the new one.
            v.releasing = 0;
            v.releaseGain = 1.0;
            voice.voiceFilter.reset();
            v.declickOffset = v.lastOutput;
            v.declickStep = double(v.lastOutput) / MidiInVoice::kDeclickSamples;
        }
        voice.oscPhase = 0.0;
        if (voice.wavetables)
            voice.wavetables->restart();
        voice.glideFactor = 1.0;
        voice.voiceEnv.decayEnv = 4.0;
        if (!playable(note))
            return;
        v.samplesSinceNote = 0;
        frequency = noteFrequency[note - 35];
        if (accented) {
            double e = 0.0;
            if (param[kCutoffRaise] != 0.0f)
                e = voice.accentEnv.sweep;
            else
                voice.accentEnv.sweep = 0.0;
            voice.accentEnv.boost = kAccentBoost;
            voice.accentEnv.peak = std::min(e + 2.0, kMaxAccentPeak);
        }
        v.playing = 1;
        v.releaseGain = 1.0;
    }
    v.held.press(note);
}

void BrakmorSynth::playMidiInNoteOff(int32_t note, int32_t velocity)
{
    if (syncType != kMidiIn || !KeyStamps::valid(note))
        return;
    MidiInVoice& v = midiVoice;
    v.held.release(note);
    const int32_t target = v.held.newest();
    if (target < 0) {
        v.releasing = 1;
        return;
    }
    v.samplesSinceNote = 0;
    if (velocity > kAccentVelocity) {
        voice.accentEnv.boost = kAccentBoost;
        voice.accentEnv.peak = std::min(voice.accentEnv.sweep + 2.0, kMaxAccentPeak);
    }
    if (playable(target))
        midiInGlideTo(target);
}

void BrakmorSynth::midiInGlideTo(int32_t note)
{
    const double target = noteFrequency[note - 35];
    if (!(frequency > 0.0) || !std::isfinite(frequency)) {
        voice.glideFactor = 1.0;
        return;
    }
    voice.glideFactor = bass_voice::glideFactor(frequency, target, param[kTuning], glideLength);
}

void BrakmorSynth::midiInBeginBlock()
{
    MidiInVoice& v = midiVoice;
    v.rendered = 1;
    if (v.resetRequest.exchange(0)) {
        v.held.clear();
        v.playing = 0;
    }
    MidiInEvent e;
    while (uiNotes.pop(e))
        playMidiInEvent(e, false);
    midiIn.read = 0;
}

void BrakmorSynth::midiInEndBlock()
{
    MidiInVoice& v = midiVoice;
    if (!v.rendered) {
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
    v.rendered = 0;
    midiIn.clear();
}

BrakmorSynth::MidiVoiceBlock BrakmorSynth::midiVoiceBlock(int32_t n, double sr, bool wavetable)
{
    MidiVoiceBlock b{};
    b.sr = sr;
    b.c = 44100.0 / sr;
    b.hz = pitchBendFactor * frequency;
    b.accent = double(param[kAccent]) * 0.6499999762f;
    b.resonance = resonanceTerm(param[kResonance]);
    b.cutoffBase = cutoffBase(cutoffCurveFor(param[kCutOff]), b.hz, sr);
    b.tuning = double(tuningFactorFor(param[kTuning]));
    b.envMod = param[kEnvMod];
    b.decay = param[kDecay];
    b.square = param[kWaveform] != 0.0f;
    b.wavetable = wavetable && wavetableFlag != 0.0f;
    b.n = n;
    voice.beginTableBlock(param[kTuning]);
    return b;
}

float BrakmorSynth::midiVoiceSample(int32_t i, const MidiVoiceBlock& b)
{
    MidiInVoice& v = midiVoice;
    if (v.releasing) {
        v.releaseGain -= 1.0 / MidiInVoice::kReleaseSamples;
        if (v.releaseGain <= 0.0) {
            v.releaseGain = 0.0;
            v.releasing = 0;
            v.playing = 0;
            voice.voiceFilter.reset();
        }
    }
    if (v.declickOffset != 0.0f) {
        const bool above = v.declickOffset > 0.0f;
        v.declickOffset = float(double(v.declickOffset) - v.declickStep);
        if (above ? v.declickOffset <= 0.0f : v.declickOffset >= 0.0f)
            v.declickOffset = 0.0f;
    }
    if (b.wavetable)
        voice.fillTable(i, b.n, pitchBendFactor * frequency);
    if (!v.playing)
        return 0.0f;

    const double c = b.c;
    voice.accentEnv.tick(c);
    voice.voiceEnv.decayEnv *= double(b.decay) * 0.0005000000237f + 0.9994999766f;
    const double cutoff = b.cutoffBase * expLookup(voice.voiceEnv.decayEnv * b.envMod - 2.0 * b.envMod +
                                                   b.accent * voice.accentEnv.sweep);

    voice.oscPhase += (1.0 / (4.0 * b.sr)) * kTwoPi * b.hz * b.tuning;
    if (voice.oscPhase > kTwoPi)
        voice.oscPhase -= kTwoPi;

    double s;
    if (b.square)
        s = voice.oscPhase > kPi ? 0.5 : -0.5;
    else
        s = (kTwoPi - voice.oscPhase) * 0.1591549431;
    if (b.wavetable && size_t(i) < voice.tableBuffer().size())
        s = double(voice.tableBuffer()[size_t(i)]) * 0.5;
    if (b.square)
        voice.slewState += (s - voice.slewState) * (s < 0.0 ? 0.6999999881f : 0.125) * c;
    else
        voice.slewState += (s - voice.slewState) * 0.6999999881f * c;
    double o = voice.slewState;
    if (param[kLegacy] != 0.0f)
        o = voice.legacyStage.process(o, b.square ? 0.006802699994f : 0.006802699994f * c);

    double m = b.resonance + voice.accentEnv.level * 0.03999999911f * b.accent;
    double resArg;
    if (b.square) {
        resArg = m * 0.992;
    } else {
        m *= 1.100000024f;
        resArg = m * 0.9;
    }
    double y = voice.voiceFilter.tick(cutoff, resArg, o, b.hz * c, b.sr);
    y *= (1.0 - m) * 1.5 + 1.0;

    double g = (voice.accentEnv.level * 3.0 + 1.0) * 0.2666666806f;
    g *= b.square ? voice.voiceEnv.levelEnv : 1.5;

    const float out = float((softClip(g * y) + double(v.declickOffset)) * v.releaseGain);
    v.lastOutput = out;

    if (v.samplesSinceNote >= glideLength)
        voice.glideFactor = 1.0;
    frequency *= voice.glideFactor;
    ++v.samplesSinceNote;
    return out;
}

void BrakmorSynth::renderMidiVoice(float* left, float* right, int32_t n)
{
    std::fill(left, left + n, 0.0f);
    midiInBeginBlock();
    const MidiVoiceBlock b = midiVoiceBlock(n, sampleRate, sampleRate >= 22050.0);
    for (int32_t i = 0; i < n; ++i) {
        while (const MidiInEvent* e = midiIn.due(i))
            playMidiInEvent(*e, true);
        left[i] = midiVoiceSample(i, b);
    }
    while (const MidiInEvent* e = midiIn.next())
        playMidiInEvent(*e, true);
    if (right != left)
        std::copy(left, left + n, right);
    midiIn.clear();
}

void BrakmorSynth::renderMidiVoiceAt44k(float* work, int32_t m)
{
    std::fill(work, work + m, 0.0f);
    midiInBeginBlock();
    // Offsets count host samples; the work buffer runs c times faster.
    const double hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double c = 44100.0 / hostRate;
    const MidiVoiceBlock b = midiVoiceBlock(m, 44100.0, false);
    for (int32_t i = 0; i < m; ++i) {
        while (const MidiInEvent* e = midiIn.due(int32_t(i / c)))
            playMidiInEvent(*e, true);
        work[i] = midiVoiceSample(i, b);
    }
    while (const MidiInEvent* e = midiIn.next())
        playMidiInEvent(*e, true);
    midiIn.clear();
}
