#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "RenderBits.h"

// The direct (MIDI In) voice against the exact bits of stored renders: one phrase of host
// and keyboard notes (legato, accents, a release cut by a new note, keys out of range, the
// bend) on each waveform, oscillator and render path.
namespace {

struct MidiInCase {
    const char* name;
    double rate;
    int block;
    bool square;
    bool legacy;
    bool wavetable;
    bool cutoffRaise;
    bool afterClock; // the internal clock played first: the envelopes start where it left them
};

const MidiInCase kCases[] = {
    {"saw-44k", 44100.0, 256, false, false, true, false, false},
    {"square-44k-legacy-raise", 44100.0, 256, true, true, true, true, false},
    {"saw-48k-plain-legacy", 48000.0, 100, false, true, false, true, false},
    {"square-96k", 96000.0, 512, true, false, true, false, false},
    {"saw-16k-legacy", 16000.0, 256, false, true, true, true, false}, // renders at 44.1 kHz
    {"square-11k-legacy", 11025.0, 64, true, true, false, false, false},
    {"saw-44k-after-clock", 44100.0, 256, false, false, true, false, true},
    {"square-44k-after-clock", 44100.0, 256, true, true, true, true, true},
};

// What happens at a sample: a host note, a keyboard note (played at the next block start)
// or the bend wheel (before the block that holds it).
struct Cue {
    enum Kind { kHostOn, kHostOff, kKeyOn, kKeyOff, kBend };
    int sample;
    Kind kind;
    int key; // or the wheel in hundredths
    int velocity;
};

const Cue kPhrase[] = {
    {100, Cue::kHostOn, 48, 100},   // from silence, the pitch still the rest's until the next block
    {3000, Cue::kHostOn, 55, 120},  // legato, accented: glides
    {6000, Cue::kHostOff, 55, 100}, // back to the held key, accented by the release
    {9000, Cue::kHostOff, 48, 40},  // the release
    {9200, Cue::kHostOn, 60, 127},  // cuts the release: the declick
    {12000, Cue::kHostOn, 96, 90},  // out of range, legato
    {12500, Cue::kHostOn, 30, 50},  // out of range
    {14000, Cue::kBend, 90, 0},     {15000, Cue::kHostOn, 72, 70},
    {18000, Cue::kHostOff, 60, 70}, {20000, Cue::kHostOff, 72, 90}, // the release runs out
    {23000, Cue::kHostOn, 40, 60},  {26000, Cue::kKeyOn, 45, 100},
    {30000, Cue::kHostOff, 40, 64}, {31000, Cue::kKeyOff, 45, 64},
};
constexpr int kLength = 34000;

std::vector<float> render(const MidiInCase& c)
{
    EngineRig rig(c.rate, c.block);
    BrakmorSynth& s = rig.synth;
    if (c.afterClock) {
        rig.useSync(kInternal);
        rig.setInternalTempo(130.0);
        s.restartTransport();
        rig.render(20000, c.block);
    }
    rig.useSync(kMidiIn);
    s.setParameter(kWaveform, c.square ? 1.0 : 0.0);
    s.setParameter(kLegacy, c.legacy ? 1.0 : 0.0);
    s.setParameter(kCutoffRaise, c.cutoffRaise ? 1.0 : 0.0);
    s.setWavetableOscillator(c.wavetable);
    s.setParameter(kCutOff, 0.45);
    s.setParameter(kResonance, 0.7);
    s.setParameter(kEnvMod, 0.6);
    s.setParameter(kDecay, 0.4);
    s.setParameter(kAccent, 0.8);
    s.setParameter(kSlideTime, 0.3);
    s.setParameter(kVelocityThreshold, 0.5);
    s.setParameter(kPitchbendRange, 0.25);

    std::vector<float> out;
    for (int start = 0; start < kLength; start += c.block) {
        const int n = std::min(c.block, kLength - start);
        for (const Cue& q : kPhrase) {
            if (q.sample < start || q.sample >= start + n)
                continue;
            const int offset = q.sample - start;
            switch (q.kind) {
            case Cue::kHostOn:
                s.noteOn(q.key, q.velocity, offset);
                break;
            case Cue::kHostOff:
                s.noteOff(q.key, q.velocity, offset);
                break;
            case Cue::kKeyOn:
                s.midiInNoteOn(q.key, q.velocity);
                break;
            case Cue::kKeyOff:
                s.midiInNoteOff(q.key, q.velocity);
                break;
            case Cue::kBend:
                s.applyPitchBend(q.key / 100.0);
                break;
            }
        }
        rig.renderBlock(n);
        out.insert(out.end(), rig.left.begin(), rig.left.begin() + n);
    }
    return out;
}

class MidiInGolden : public testing::TestWithParam<MidiInCase> {};

TEST_P(MidiInGolden, MatchesStoredBits)
{
    const MidiInCase& c = GetParam();
    const std::vector<float> got = render(c);
    float peak = 0.0f;
    for (float x : got)
        peak = std::max(peak, x < 0.0f ? -x : x);
    EXPECT_GT(peak, 0.01f) << "the render is silent";
    const std::string path = std::string(BRAKMOR_TEST_DATA) + "/golden/midi-in/" + c.name + ".bits";
    std::ifstream in(path);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(renderBits(got), want) << "the render is not bit-identical to the one recorded in " << path;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, MidiInGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MidiInCase>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

} // namespace
