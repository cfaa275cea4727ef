#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "RenderBits.h"
#include "TextGolden.h"

// The clock's events against recorded bits: a busy pattern (rests, slides, accents, fine
// times, pans, groove) played at several rates, with block sizes that change every block so
// that step starts, gate closings, pan ramps, pattern switches and the stop ramp land at
// every place in a block. Both channels and every MIDI-out event are recorded: a rewrite
// of the clock's bookkeeping changes none of them. The MIDI-out events are also kept as
// text beside the bits, so that a moved event is named.
// BRAKMOR_REGENERATE_GOLDEN=1 rewrites the files from the current engine.
namespace {

void fillBusy(Pattern& p, int length)
{
    static const int kNotes[16] = {13, 25, 0, 20, 8, 8, 0, 30, 3, 15, 12, 0, 18, 6, 24, 10};
    p.setLength(length);
    for (int i = 0; i < length; ++i) {
        p.setNote(i, kNotes[i % 16]);
        p.setSlide(i, i % 3 == 1 || i % 7 == 4);
        p.setAccent(i, i % 4 == 2 || i % 5 == 0);
        p.setFineTime(i, float((i * 37) % 100) / 99.0f);
        p.setPan(i, float((i * 53) % 100) / 99.0f);
    }
}

struct BitsCase {
    const char* name;
    double rate;
    SyncType sync;
    bool square;
    bool wavetable;
    bool legacy;
    double gate;
};

const BitsCase kCases[] = {
    {"internal-44k", 44100.0, kInternal, false, true, false, 0.5},
    {"internal-96k-square", 96000.0, kInternal, true, true, false, 0.2},
    {"internal-48k-plain-legacy", 48000.0, kInternal, false, false, true, 0.8},
    {"host-44k", 44100.0, kHostSync, false, true, false, 0.35},
    {"internal-16k", 16000.0, kInternal, false, true, false, 0.5},
};

struct Recorded {
    std::vector<float> bits;
    std::vector<MidiEventAt> midi;
};

Recorded render(const BitsCase& c)
{
    EngineRig rig(c.rate, 1024);
    BrakmorSynth& s = rig.synth;
    fillBusy(*s.editPattern(), 16);
    fillBusy(*s.patternAt(2), 11);
    s.patternsRewritten();
    s.setParameter(kWaveform, c.square ? 1.0 : 0.0);
    s.setWavetableOscillator(c.wavetable);
    s.setParameter(kLegacy, c.legacy ? 1.0 : 0.0);
    s.setParameter(kGate, c.gate);
    s.setParameter(kGroove, 0.7);
    s.setParameter(kResonance, 0.6);
    s.setParameter(kEnvMod, 0.5);
    s.setParameter(kAccent, 0.8);
    rig.useSync(c.sync);
    rig.setInternalTempo(137.0);
    rig.tempo = 128.0;
    if (c.sync == kHostSync)
        rig.hostPlaying = true;
    else
        s.restartTransport();

    std::vector<float> out;
    const int kBlocks[] = {1, 7, 32, 100, 256, 1024, 333, 64, 5, 517};
    const int64_t total = int64_t(c.rate * 3.0);
    for (int b = 0; rig.renderedSamples < total; ++b) {
        const int64_t at = rig.renderedSamples;
        // A pattern switch at the next quarter note, then one at once, a host jump and a
        // host cycle, and a stop ramp with a restart.
        if (at >= int64_t(c.rate * 0.6) && at < int64_t(c.rate * 0.6) + 1024) {
            s.setParameter(kPatternSync, int(kSyncBeat) / 4.0);
            s.setParameter(kPatternTrigger, 2.5 / 31.0);
        }
        if (at >= int64_t(c.rate * 1.4) && at < int64_t(c.rate * 1.4) + 1024) {
            s.setParameter(kPatternSync, int(kSyncFree) / 4.0);
            s.setParameter(kPatternTrigger, 0.5 / 31.0);
        }
        if (c.sync == kHostSync && at >= int64_t(c.rate * 1.8) && at < int64_t(c.rate * 1.8) + 1024)
            rig.jumpTo(5.3);
        if (c.sync == kHostSync) {
            rig.cycleActive = at >= int64_t(c.rate * 2.0);
            rig.cycleStart = 8.0;
            rig.cycleEnd = 9.5;
        }
        if (c.sync != kHostSync && at >= int64_t(c.rate * 2.2) && at < int64_t(c.rate * 2.2) + 1024)
            s.stopTransport();
        if (c.sync != kHostSync && at >= int64_t(c.rate * 2.5) && at < int64_t(c.rate * 2.5) + 1024)
            s.restartTransport();
        const int n = kBlocks[b % 10];
        rig.renderBlock(n);
        out.insert(out.end(), rig.left.begin(), rig.left.begin() + n);
        out.insert(out.end(), rig.right.begin(), rig.right.begin() + n);
    }
    for (const MidiEventAt& e : rig.midi) {
        out.push_back(float(e.sample));
        out.push_back(float((e.on ? 500000 : 0) + e.note * 1000 + e.velocity));
    }
    return {out, rig.midi};
}

TEST(ClockBits, EventsLandOnTheSampleTheyWereRecordedAt)
{
    const char* regen = std::getenv("BRAKMOR_REGENERATE_GOLDEN");
    const bool regenerate = regen && std::string(regen) == "1";
    for (const BitsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Recorded got = render(c);
        const std::string stem = std::string(BRAKMOR_TEST_DATA) + "/golden/clock/" + c.name;
        expectTextLines(stem + ".midi.txt", toString(got.midi), regenerate);
        expectRenderBits(stem + ".bits", got.bits, regenerate);
    }
}

} // namespace
