#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BrakmorSynth.h"

// One MIDI event the engine sent, at its absolute sample time, with the output
// transposition applied as the host side does.
struct MidiEventAt {
    int64_t sample;
    bool on;
    int note;
    int velocity;

    bool operator==(const MidiEventAt&) const = default;
};
std::string toString(const MidiEventAt& e);
std::string toString(const std::vector<MidiEventAt>& events);

// Drives one engine the way a host does: writes the transport, renders blocks, then
// empties the MIDI-out queue. The fake host transport advances its sample and musical
// positions by each block while it plays.
class EngineRig {
public:
    explicit EngineRig(double rate = 44100.0, int maxBlock = 1024);

    BrakmorSynth synth;
    double rate;
    int maxBlock;
    double tempo = 120.0;
    bool hostPlaying = false;
    int64_t hostSample = 0;      // the host's project time
    int64_t renderedSamples = 0; // samples rendered so far, the clock of the capture
    bool cycleActive = false;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    bool countAllocations = false;
    int64_t allocations = 0;

    std::vector<MidiEventAt> midi;
    std::vector<float> left;
    std::vector<float> right;

    double samplesPerBeat() const { return rate * 60.0 / tempo; }
    double hostBeats() const { return double(hostSample) / samplesPerBeat(); }

    void useSync(SyncType type);
    void setInternalTempo(double bpm);
    void renderBlock(int n);
    // Renders the given number of samples in blocks of `block` (the last one shorter).
    void render(int64_t samples, int block);
    // The host jumps to a musical position (in beats) before the next block.
    void jumpTo(double beats);

    std::vector<MidiEventAt> noteOns() const;
    std::vector<MidiEventAt> noteOffs() const;
};

// The key frequency the engine's table oscillator plays (the table sounds a quarter of it),
// read from the pitch of its last sub-block: to 1/65536 octave.
double tableOscillatorHz(BrakmorSynth& s);
// The factor the pitch-bend wheel puts on the engine's pitch, as its table oscillator plays
// key 60 in MIDI In.
double heardBendFactor(BrakmorSynth& s);
// How many samples a legato glide takes, from the slope of the table oscillator's pitch
// while MIDI In glides from key 36 to 95 (glides last 5512 samples or more).
double heardGlideSamples(BrakmorSynth& s);
// Both leave the engine in its own sync type, its table oscillator on, and prepare it first
// when it is not (or at a rate below the table oscillator's).

// Makes the rand stand-in and its seeding clock repeatable for one test.
class FixedRandom {
public:
    explicit FixedRandom(int64_t seconds);
    ~FixedRandom();
    static int64_t now;
};
