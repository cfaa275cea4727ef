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
    synth.setParameter(kSyncType, double(type) / 3.0);
}

void EngineRig::setInternalTempo(double bpm)
{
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

    const int64_t base = renderedSamples;
    synth.flushMidiOut([&](uint8_t status, int note, int velocity, int offset) {
        midi.push_back({base + offset, status == MidiOutEvent::kNoteOn, note, velocity});
    });

    renderedSamples += n;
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

namespace {

// The oscillator's pitch while the engine holds key 60 in MIDI In.
int32_t tablePitchOfKey60(BrakmorSynth& s)
{
    const float sync = s.getParameter(kSyncType);
    s.setParameter(kSyncType, 2.0 / 3.0);
    s.setWavetableOscillator(true);
    const int32_t n = std::min(s.preparedBlock(), int32_t(64));
    std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    // A sequencer voice still sounding ramps out first.
    for (int b = 0; b < 1000 && !s.voiceStopped(); ++b)
        s.processBlock(left.data(), right.data(), n);
    s.noteOn(60, 100, 0);
    s.processBlock(left.data(), right.data(), n);
    const int32_t pitch = s.oscillatorTables()->getResampler().getPitch();
    s.noteOff(60, 0, 0);
    s.processBlock(left.data(), right.data(), n);
    s.setParameter(kSyncType, sync);
    return pitch;
}

} // namespace

double heardBendFactor(BrakmorSynth& s)
{
    if (!s.isPrepared() || s.preparedRate() < 22050.0)
        s.prepare(44100.0, 64);
    // Unbent, the table plays a quarter of the key's frequency, in 16.16 octaves above one
    // period per table period, the Tuning knob adding up to an octave either way.
    const double unbent = std::log2(BrakmorSynth::noteFrequency[60 - 35] * 0.25 /
                                    (s.preparedRate() / Wavetables::kPeriod)) +
                          (2.0 * double(s.getParameter(kTuning)) - 1.0);
    return std::exp2(double(tablePitchOfKey60(s)) / 65536.0 - unbent);
}

int64_t FixedRandom::now = 0;

FixedRandom::FixedRandom(int64_t seconds)
{
    now = seconds;
    win::setTimeSource([] { return FixedRandom::now; });
    win::srand(1);
    BrakmorSynth::resetRandomCounters();
}

FixedRandom::~FixedRandom()
{
    win::setTimeSource(nullptr);
    BrakmorSynth::resetRandomCounters();
}
