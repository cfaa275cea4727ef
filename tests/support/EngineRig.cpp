/*
 * Drives one engine as a host would, records the MIDI it sends, and measures the table
 * oscillator's pitch through short MIDI In visits. renderBlock writes the whole transport, renders
 * the block (inside an allocation counter when asked), stamps each flushed MIDI event with the
 * absolute sample count, and only then moves the host position on, wrapping it inside an active
 * cycle. heardBendFactor and heardGlideSamples both run inside a MidiInVisit, whose destructor
 * restores the engine's sync type. FixedRandom pins the time source and the seed so that random
 * draws repeat.
 */
#include "EngineRig.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "AllocationCounter.h"
#include "WinRand.h"

std::string toString(const MidiEventAt& e)
{
    std::ostringstream s;
    s << e.sample << (e.on ? " on " : " off ") << e.note << ' ' << e.velocity;
    return s.str();
}

std::string toString(const std::vector<MidiEventAt>& events)
{
    std::string out;
    for (const auto& e : events)
        out += toString(e) + "\n";
    return out;
}

EngineRig::EngineRig(double sampleRate, int block) : rate(sampleRate), maxBlock(block)
{
    synth.prepare(rate, maxBlock);
    left.assign(size_t(maxBlock), 0.0f);
    right.assign(size_t(maxBlock), 0.0f);
}

void EngineRig::useSync(SyncType type)
{
    // The parameter takes the sync type over 3, so a type of 2 is sent as 2/3.
    synth.setParameter(kSyncType, double(type) / 3.0);
}

void EngineRig::setInternalTempo(double bpm)
{
    // Maps 40 to 300 bpm onto 0 to 1: 120 bpm becomes 80/260, about 0.308.
    synth.setParameter(kInternalTempo, (bpm - 40.0) / 260.0);
}

void EngineRig::renderBlock(int n)
{
    TransportInfo& t = synth.hostTransport();
    t.playing = hostPlaying;
    t.transportSeen = true;
    t.tempo = tempo;
    t.tempoValid = true;
    t.sampleRate = rate;
    t.samplesPerBeat = samplesPerBeat();
    t.projectTime = hostSample;
    t.musicalPosition = hostBeats();
    t.musicalPositionValid = true;
    t.cycleActive = cycleActive;
    t.cycleStart = cycleStart;
    t.cycleEnd = cycleEnd;

    if (countAllocations) {
        AllocationCounter counter;
        synth.processBlock(left.data(), right.data(), n);
        allocations += counter.count();
    } else {
        synth.processBlock(left.data(), right.data(), n);
    }

    // Taken before renderedSamples grows, so block offsets become absolute: an event at offset 10
    // in a block starting at sample 2048 is stored at 2058.
    const int64_t base = renderedSamples;
    synth.flushMidiOut([&](uint8_t status, int note, int velocity, int offset) {
        midi.push_back({base + offset, status == MidiOutEvent::kNoteOn, note, velocity});
    });

    renderedSamples += n;
    // The host position stays put while stopped. With a cycle from beat 0 to 4 at 22050 samples
    // per beat, the end is 88200, so a position of 88500 wraps to 300 and keeps the overshoot.
    if (hostPlaying) {
        hostSample += n;
        if (cycleActive && cycleEnd > cycleStart) {
            const int64_t end = int64_t(cycleEnd * samplesPerBeat());
            if (hostSample >= end)
                hostSample = int64_t(cycleStart * samplesPerBeat()) + (hostSample - end);
        }
    }
}

void EngineRig::render(int64_t samples, int block)
{
    while (samples > 0) {
        const int n = int(std::min<int64_t>(block, samples));
        renderBlock(n);
        samples -= n;
    }
}

void EngineRig::jumpTo(double beats)
{
    // Only the position moves; the engine sees it in the transport written by the next
    // renderBlock.
    hostSample = int64_t(beats * samplesPerBeat());
}

std::vector<MidiEventAt> EngineRig::noteOns() const
{
    std::vector<MidiEventAt> out;
    std::copy_if(midi.begin(), midi.end(), std::back_inserter(out), [](const MidiEventAt& e) { return e.on; });
    return out;
}

std::vector<MidiEventAt> EngineRig::noteOffs() const
{
    std::vector<MidiEventAt> out;
    std::copy_if(midi.begin(), midi.end(), std::back_inserter(out), [](const MidiEventAt& e) { return !e.on; });
    return out;
}

double tableOscillatorHz(BrakmorSynth& s)
{
    // The resampler's pitch is in 1/65536 octave; the tuning offset, from -1 to +1 octave across
    // its range, is taken off so that only the key's pitch remains.
    const double octaves = double(s.oscillatorTables()->getResampler().getPitch()) / 65536.0 -
                           (2.0 * double(s.getParameter(kTuning)) - 1.0);
    return 4.0 * s.preparedRate() / Wavetables::kPeriod * std::exp2(octaves);
}

namespace {

// MIDI In for a while, on the table oscillator, once a sequencer voice still sounding has
// ramped out; then the engine's own sync type again.
struct MidiInVisit {
    BrakmorSynth& s;
    float sync;
    int32_t n;
    std::vector<float> left, right;

    explicit MidiInVisit(BrakmorSynth& engine)
        : s(engine),
          sync(engine.getParameter(kSyncType)),
          n(std::min(engine.preparedBlock(), int32_t(64))),
          left(static_cast<size_t>(n)),
          right(static_cast<size_t>(n))
    {
        // Two thirds selects MIDI In. The loop waits at most 1000 blocks for a sounding voice to
        // stop, 64000 samples with blocks of 64.
        s.setParameter(kSyncType, 2.0 / 3.0);
        s.setWavetableOscillator(true);
        for (int b = 0; b < 1000 && !s.voiceStopped(); ++b)
            s.processBlock(left.data(), right.data(), n);
    }
    // Only the sync type is restored; the table oscillator stays on.
    ~MidiInVisit() { s.setParameter(kSyncType, sync); }
    void render(int32_t samples)
    {
        for (int32_t done = 0; done < samples; done += n)
            s.processBlock(left.data(), right.data(), std::min(n, samples - done));
    }
};

void prepareForTheTable(BrakmorSynth& s)
{
    // Unprepared engines, and those prepared below 22050 Hz, are prepared at 44100 Hz with blocks
    // of 64.
    if (!s.isPrepared() || s.preparedRate() < 22050.0)
        s.prepare(44100.0, 64);
}

} // namespace

double heardBendFactor(BrakmorSynth& s)
{
    prepareForTheTable(s);
    MidiInVisit visit(s);
    s.noteOn(60, 100, 0);
    visit.render(visit.n);
    const double hz = tableOscillatorHz(s);
    s.noteOff(60, 0, 0);
    visit.render(visit.n);
    // noteFrequency starts at key 35, so key 60 is entry 25; the ratio to the unbent key is the
    // bend's factor.
    return hz / BrakmorSynth::noteFrequency[60 - 35];
}

double heardGlideSamples(BrakmorSynth& s)
{
    prepareForTheTable(s);
    MidiInVisit visit(s);
    s.noteOn(36, 100, 0);
    // Key 36 settles before 95 comes legato, so 95 glides from it.
    visit.render(2048);
    // The pitch moves by the same part of an octave every sample: its slope gives the length.
    // Across the whole keyboard, so that the pitch's step is a small part of the slope.
    s.noteOn(95, 100, 0);
    // Skips the glide's first 256 samples before the first reading.
    visit.render(256);
    const double from = std::log2(tableOscillatorHz(s));
    visit.render(5120);
    const double to = std::log2(tableOscillatorHz(s));
    s.noteOff(95, 0, 0);
    s.noteOff(36, 0, 0);
    visit.render(2048);
    const double octaves = std::log2(BrakmorSynth::noteFrequency[95 - 35] / BrakmorSynth::noteFrequency[36 - 35]);
    // The measured slope scaled to the whole span: a glide that covers half the span in the 5120
    // samples measured takes 10240.
    return 5120.0 * octaves / (to - from);
}

int64_t FixedRandom::now = 0;

FixedRandom::FixedRandom(int64_t seconds)
{
    now = seconds;
    // The time source returns the static now, so the lambda needs no capture.
    win::setTimeSource([] { return FixedRandom::now; });
    win::srand(1);
    BrakmorSynth::resetRandomCounters();
}

FixedRandom::~FixedRandom()
{
    win::setTimeSource(nullptr);
    BrakmorSynth::resetRandomCounters();
}
