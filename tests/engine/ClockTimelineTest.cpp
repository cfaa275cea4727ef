#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "midi/MidiOutQueue.h"
#include "sequencer/Pattern.h"
#include "sequencer/SequencerClockRender.h"
#include "sequencer/TransportInfo.h"

// The clock on its own, driving a voice that only records what it is told: which step
// starts or glides on which sample, where the gate closes, what goes out as MIDI, and the
// level the clock hands the voice through a stop.
namespace {

struct VoiceEvent {
    char kind; // R retrigger, G glide, A accent, O gate closes, C state cleared at the stop
    int64_t sample;
    int32_t note;
    bool operator==(const VoiceEvent&) const = default;
};

struct MidiEvent {
    bool on;
    int64_t sample; // host samples
    int32_t note;
    int32_t velocity;
    bool operator==(const MidiEvent&) const = default;
};

std::ostream& operator<<(std::ostream& o, const VoiceEvent& e)
{
    return o << e.kind << "@" << e.sample << ":" << e.note;
}

std::ostream& operator<<(std::ostream& o, const MidiEvent& e)
{
    return o << (e.on ? "on" : "off") << "@" << e.sample << ":" << e.note << "/" << e.velocity;
}

struct Recording {
    Pattern pattern{16};
    std::vector<VoiceEvent> voice;
    std::vector<float> out; // every sample rendered
    int64_t blockStart = 0;
    int32_t sample = 0;
    bool off = true;
    bool accent = false;
    bool tied = false;
    bool playStarted = false;

    void record(char kind, int32_t note) { voice.push_back({kind, blockStart + sample, note}); }
};

struct RecordingDrive {
    Recording* r;

    static constexpr int kAnyForm = -1;
    static constexpr int kSquareForm = 1;
    static constexpr int kTableForm = 2;
    static constexpr int32_t kSubBlock = 64;

    Pattern* pattern() const { return &r->pattern; }
    bool patternRequested() const { return false; }
    Pattern* takePatternRequest() { return &r->pattern; }
    void dropPatternRequest() {}
    void markPatternChanged() {}
    void playStarted() { r->playStarted = true; }
    void playStopped() {}
    void recordStep() {}
    int32_t arpTranspose() const { return 0; }
    void clearArpTranspose() {}

    void beginBlock(int32_t, double) {}
    void sampleBegin(int32_t j) { r->sample = j; }
    void advance(int32_t, double) {}
    void subBlockStart(int32_t) {}
    template <bool gateShut, int form, class EachSample>
    void renderRun(float* out, int32_t from, int32_t to, double sr, double gain, EachSample&& each)
    {
        for (int32_t j = from; j < to; ++j) {
            sampleBegin(j);
            if (gateShut)
                gateOff();
            out[j] = output<form>(j, sr, gain);
            each();
        }
    }
    template <int form>
    float output(int32_t, double, const double& gain)
    {
        return r->off ? 0.0f : float(gain);
    }
    int form() const { return 0; }
    void retrigger(const PatternStep& s)
    {
        r->off = s.note == 0;
        r->record('R', s.note);
    }
    void glide(const PatternStep& s) { r->record('G', s.note); }
    void setAccent(const PatternStep& s)
    {
        r->accent = s.accent;
        if (s.accent)
            r->record('A', s.note);
    }
    void gateOff()
    {
        if (!r->off)
            r->record('O', 0);
        r->off = true;
    }
    bool sounding() const { return !r->off; }
    bool gateClosed() const { return r->off; }
    void openGate() { r->off = false; }
    void tie(bool on) { r->tied = on; }
    bool tied() const { return r->tied; }
    bool accented() const { return r->accent; }
    void clearState() { r->record('C', 0); }
    void clearFilter() { r->record('C', 0); }
    void startPanRamp() {}
    void pan(int32_t, double, double) {}
    void panStretch(int32_t, int32_t, double, double) {}
};

// A clock, its recording voice and the transport, rendered block by block as the engine
// does: the commands first, then the clock, then the MIDI out collected.
struct ClockRig {
    SequencerClock clock;
    Recording rec;
    MidiOutQueue midiOut;
    TransportInfo transport;
    std::vector<MidiEvent> midi;
    int64_t hostSamplesDone = 0;
    double rate;
    double hostRate;
    ClockSync sync;
    float gate = 0.5f;

    ClockRig(ClockSync s, double hostRate_ = 44100.0)
        : rate(hostRate_ < 22050.0 ? 44100.0 : hostRate_), hostRate(hostRate_), sync(s)
    {
        Pattern& p = rec.pattern;
        for (int i = 0; i < 16; ++i) {
            p.setNote(i, 13 + i);
            p.setPosition(i, i * 0.25);
        }
        if (sync == ClockSync::internal)
            clock.requestRestart();
    }
    double spb() const { return rate * 60.0 / transport.tempo; }

    // n host samples in blocks of block.
    void render(int64_t n, int32_t block)
    {
        const bool lowRate = rate != hostRate;
        const double hostSamples = rate / hostRate;
        for (int64_t done = 0; done < n; done += block) {
            clock.serveCommands();
            const int32_t h = int32_t(std::min<int64_t>(block, n - done));
            const int32_t m = lowRate ? int32_t(std::ceil(h * hostSamples)) : h;
            midiOut.sendDeferredOffs(int32_t(m / hostSamples) / 2);
            const ClockBlock b{
                .transport = &transport,
                .midiOut = &midiOut,
                .sync = sync,
                .rate = rate,
                .hostRate = hostRate,
                .hostSamples = hostSamples,
                .spb = spb(),
                .spbClock = spb(),
                .lastHostTempo = transport.tempo,
                .quantumIsLength = true,
                .switchesFreely = false,
                .quantumBeats = 1.0,
                .gate = gate,
                .velocity = 100,
                .accentedVelocity = 127,
                .recordsSteps = false,
                .presonus = false,
                .noBypassDetect = false,
            };
            std::vector<float> out(size_t(m), 0.0f);
            rec.blockStart = int64_t(rec.out.size());
            if (lowRate)
                clock.render<true>(RecordingDrive{&rec}, b, out.data(), m);
            else
                clock.render<false>(RecordingDrive{&rec}, b, out.data(), m);
            rec.out.insert(rec.out.end(), out.begin(), out.end());
            midiOut.flush(0.5f, [&](int status, int note, int velocity, int offset) {
                midi.push_back({status == MidiOutEvent::kNoteOn, hostSamplesDone + offset, note, velocity});
            });
            hostSamplesDone += h;
            transport.projectTime += h;
            transport.musicalPosition += h / (hostRate * 60.0 / transport.tempo);
        }
    }
    std::vector<VoiceEvent> events(char kind) const
    {
        std::vector<VoiceEvent> out;
        for (const VoiceEvent& e : rec.voice)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
};

// The sample on which a position counted up by 1/spb a sample from start first reaches beats.
int64_t sampleAt(double spb, double start, double beats)
{
    double pos = start;
    int64_t j = 0;
    for (; pos < beats; ++j)
        pos += 1.0 / spb;
    return j;
}

// The gate of a step of k samples closes on the first sample c after its start at which the
// gate's threshold passes float(k - c).
int64_t gateSamples(double spb, float gate)
{
    const int64_t k = int64_t(spb / 4.0);
    const int32_t offset = int32_t(float(int32_t(spb * -0.1)) * (2.0f * gate - 1.0f));
    for (int64_t c = 0;; ++c)
        if (double(float(offset)) + double(k) * 0.52631581 > double(float(k - c)))
            return c;
}

TEST(ClockAlone, StepsStartAndGatesCloseOnTheirSamplesAtEveryRateAndBlock)
{
    for (double hostRate : {44100.0, 96000.0, 11025.0}) {
        for (int32_t block : {1, 64, 1000}) {
            ClockRig rig(ClockSync::internal, hostRate);
            rig.transport.tempo = 130.0;
            const double spb = rig.spb();
            const std::string where = std::to_string(int(hostRate)) + "/" + std::to_string(block);
            rig.render(int64_t(3.95 * spb * hostRate / rig.rate), block);

            const auto starts = rig.events('R');
            const auto closes = rig.events('O');
            ASSERT_EQ(starts.size(), 16u) << where;
            ASSERT_EQ(closes.size(), 16u) << where;
            ASSERT_EQ(rig.midi.size(), 32u) << where;
            const double toHost = hostRate / rig.rate;
            for (int k = 0; k < 16; ++k) {
                const int64_t at = sampleAt(spb, 0.0, k * 0.25);
                EXPECT_EQ(starts[k], (VoiceEvent{'R', at, 13 + k})) << where;
                EXPECT_EQ(closes[k].sample, at + gateSamples(spb, 0.5f)) << where << " step " << k;
                // MIDI out on the host's sample of each.
                EXPECT_EQ(rig.midi[2 * k], (MidiEvent{true, int64_t(at * toHost), 48 + k, 100})) << where;
                EXPECT_EQ(rig.midi[2 * k + 1], (MidiEvent{false, int64_t(closes[k].sample * toHost), 48 + k, 0}))
                    << where;
            }
        }
    }
}

TEST(ClockAlone, SlideGlidesIntoTheNextNoteAndRestKeepsTheGateShut)
{
    ClockRig rig(ClockSync::internal);
    Pattern& p = rig.rec.pattern;
    p.setSlide(1, true);
    p.setNote(3, 0);
    p.setAccent(4, true);
    rig.gate = 1.0f;
    const double spb = rig.spb();
    rig.render(int64_t(1.5 * spb), 256);

    auto at = [&](int k) { return sampleAt(spb, 0.0, k * 0.25); };
    // Step 1 slides: no gate closing before step 2, which glides; its note-off waits for the
    // next block start, after step 2's note-on.
    const std::vector<VoiceEvent> expected = {
        {'R', at(0), 13},
        {'O', at(0) + gateSamples(spb, 1.0f), 0},
        {'R', at(1), 14},
        {'G', at(2), 15},
        {'O', at(2) + gateSamples(spb, 1.0f), 0}, // the rest starts with the gate shut
        {'R', at(3), 0},
        {'R', at(4), 17},
        {'A', at(4), 17},
    };
    ASSERT_GE(rig.rec.voice.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.rec.voice[i], expected[i]) << i;

    std::vector<MidiEvent> ons;
    std::vector<MidiEvent> offs;
    for (const MidiEvent& e : rig.midi)
        (e.on ? ons : offs).push_back(e);
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[1], (MidiEvent{true, at(1), 49, 100}));
    EXPECT_EQ(ons[2], (MidiEvent{true, at(2), 50, 100}));
    EXPECT_EQ(ons[3], (MidiEvent{true, at(4), 52, 127})) << "the rest sends nothing";
    ASSERT_GE(offs.size(), 3u);
    EXPECT_EQ(offs[1].note, 49);
    EXPECT_EQ(offs[1].sample, (at(2) / 256 + 1) * 256 + 128) << "the slide's note-off goes with the next block";
    EXPECT_EQ(offs[2].note, 50);
    // The accented step's gate closes early enough to leave a gap before the next step.
    ASSERT_GE(rig.events('O').size(), 3u);
    EXPECT_LE(rig.events('O')[2].sample, at(5) - int64_t(44100 * 0.006));
}

TEST(ClockAlone, StopRampLowersTheLevelThenClearsTheVoiceAndStops)
{
    ClockRig rig(ClockSync::internal);
    rig.render(1000, 100);
    rig.clock.stopInternalClock();
    rig.render(1000, 100);

    EXPECT_TRUE(rig.clock.isStopped());
    // The level falls by 1/441 a sample; the sample that finds it at 0 clears the voice.
    int64_t end = 1000;
    for (double g = 1.0; g > 0.0; ++end) {
        g = std::max(0.0, g - 1.0 / 441.0);
        EXPECT_FLOAT_EQ(rig.rec.out[size_t(end)], float(g)) << end;
    }
    EXPECT_GE(end, 1000 + 441);
    EXPECT_EQ(rig.events('C'), (std::vector<VoiceEvent>{{'C', end, 0}}));
    for (size_t i = size_t(end); i < rig.rec.out.size(); ++i)
        ASSERT_EQ(rig.rec.out[i], 0.0f) << i;
    // The note still sounding ends with the next block, and nothing starts after.
    const MidiEvent off{false, (end / 100 + 1) * 100, 48, 0};
    EXPECT_EQ(rig.midi.back(), off);
    rig.render(1000, 100);
    EXPECT_EQ(rig.midi.back(), off);
    EXPECT_EQ(rig.rec.voice.back().kind, 'C');
}

TEST(ClockAlone, HostStartMidStepPlaysThatStepAtOnceThenFollowsTheGrid)
{
    for (int32_t block : {64, 1000}) {
        ClockRig rig(ClockSync::host);
        rig.transport.playing = true;
        rig.transport.musicalPosition = 0.3; // 0.05 beats into step 1
        rig.transport.projectTime = int64_t(0.3 * 22050.0);
        rig.render(22050, block);

        EXPECT_TRUE(rig.rec.playStarted);
        const auto starts = rig.events('R');
        ASSERT_GE(starts.size(), 3u);
        EXPECT_EQ(starts[0], (VoiceEvent{'R', 0, 14})) << block;
        EXPECT_EQ(starts[1], (VoiceEvent{'R', sampleAt(22050.0, 0.3, 0.5), 15})) << block;
        EXPECT_EQ(starts[2], (VoiceEvent{'R', sampleAt(22050.0, 0.3, 0.75), 16})) << block;
    }
}

} // namespace
