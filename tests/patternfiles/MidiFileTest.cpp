/*
 * Tests MidiFileWriter and the engine's MIDI pattern export. parseMidi is a strict reader for
 * format 0 files with one track at 15360 ticks per quarter note. It accepts only note on/off and
 * meta events, and sets ok only when the end-of-track event ends the file. expectedEvents is an
 * independent model of the export's note timing in beats; ticksOf floors it to ticks, and
 * expectWithinOneTick allows one tick of difference. The MidiExport fixture sets steps in an
 * engine, exports them to its temporary folder and parses the result; one test also has a Python
 * mido script read the file.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "BrakmorSynth.h"
#include "EngineFiles.h"
#include "FileTestSupport.h"
#include "MidiFileWriter.h"

namespace {

struct NoteEvent {
    bool on;
    int key;
    int velocity;
    // An absolute tick, counted from the start of the track.
    int64_t tick;
    bool operator==(const NoteEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NoteEvent& e)
{
    return out << (e.on ? "on " : "off ") << e.key << " v" << e.velocity << " @" << e.tick;
}

// A small reader of the files we write: checks the framing and collects the events.
struct ParsedMidi {
    bool ok = false;
    std::string name;
    uint32_t tempo = 0;
    std::vector<NoteEvent> notes;
};

ParsedMidi parseMidi(const std::vector<uint8_t>& b)
{
    ParsedMidi out;
    auto be = [&](std::size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[at + i];
        return v;
    };
    // The header must be 'MThd' of length 6, format 0, one track and division 15360, followed by
    // 'MTrk' whose length equals everything after byte 22.
    if (b.size() < 22 || std::string(b.begin(), b.begin() + 4) != "MThd" || be(4, 4) != 6 || be(8, 2) != 0 ||
        be(10, 2) != 1 || be(12, 2) != 15360 || std::string(b.begin() + 14, b.begin() + 18) != "MTrk" ||
        be(18, 4) != b.size() - 22)
        return out;
    std::size_t at = 22;
    int64_t now = 0;
    // A variable-length quantity: 7 bits per byte, with the high bit set on every byte but the
    // last. More than four bytes, or running out of data, is a failure.
    auto vlq = [&](uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4 && at < b.size(); ++i) {
            const uint8_t c = b[at++];
            v = v << 7 | (c & 0x7F);
            if (!(c & 0x80))
                return true;
        }
        return false;
    };
    while (at < b.size()) {
        uint32_t delta;
        if (!vlq(delta))
            return out;
        now += delta;
        if (at >= b.size())
            return out;
        const uint8_t status = b[at++];
        if (status == 0xFF) {
            const uint8_t type = b[at++];
            uint32_t length;
            if (!vlq(length) || at + length > b.size())
                return out;
            // The track name is kept byte for byte, including the trailing 0 the writer adds.
            if (type == 0x03)
                out.name.assign(b.begin() + at, b.begin() + at + length);
            // A tempo event is three big-endian bytes of microseconds per quarter note.
            if (type == 0x51 && length == 3)
                out.tempo = be(at, 3);
            at += length;
            // End of track is valid only when nothing follows it.
            if (type == 0x2F) {
                out.ok = at == b.size();
                return out;
            }
        } else if (status == 0x90 || status == 0x80) {
            // Both data bytes must be below 0x80; any other status byte, running status included,
            // ends parsing with ok false.
            if (at + 2 > b.size() || b[at] >= 0x80 || b[at + 1] >= 0x80)
                return out;
            out.notes.push_back({status == 0x90, b[at], b[at + 1], now});
            at += 2;
        } else {
            return out;
        }
    }
    return out;
}

struct StepSpec {
    int note;
    bool slide;
    bool accent;
};

// The events the export should give, in absolute beats: an independent model of the
// export's arithmetic. Step i starts at positions[i]; groove is the odd steps' delay.
std::vector<std::pair<double, NoteEvent>> expectedEvents(const std::vector<StepSpec>& steps, double gate, int accentVel,
                                                         int normalVel, double groove = 0.0)
{
    std::vector<std::pair<double, NoteEvent>> events;
    // Gate 0.5 gives an adjustment of 0; gate 1 lengthens every note by 0.09 beats and gate 0
    // shortens it by as much.
    const double adjust = (2 * gate - 1) * 0.09;
    auto len = [&](bool accent, bool justSlid) {
        // Note length in beats: 0.118421052 plain (1818.947 ticks) or 0.151315789 accented (2324.2
        // ticks), 0.025 less right after a slide. It is capped at 0.25 - groove when groove plus
        // length would reach a quarter beat.
        double l = (accent ? 0.151315789 : 0.118421052) + adjust - (justSlid ? 0.025 : 0.0);
        return groove + l >= 0.25 ? 0.25 - groove : l;
    };
    // The key is note + 35, kept within 0..127: note 1 gives 36, 127 gives 127 instead of 162, and
    // -128 gives 0.
    auto key = [](int n) { return std::clamp(n + 35, 0, 127); };
    int prevNote = -1;
    bool prevSlide = false, prevAccent = false, prevJustSlid = false;
    double prevPos = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StepSpec& s = steps[i];
        // Steps are a quarter beat apart, and odd steps are delayed by groove.
        const double p = i * 0.25 + (i % 2 ? groove : 0.0);
        // A step is tied when the previous step slid from a sounding note; a rest (0) or the start
        // (-1) never ties.
        const bool tied = prevSlide && prevNote != -1 && prevNote != 0;
        bool justSlid = false;
        const int vel = s.accent ? accentVel : normalVel;
        if (s.note != 0) {
            if (!tied) {
                events.push_back({p, {true, key(s.note), vel, 0}});
            } else if (s.note != prevNote) {
                events.push_back({p, {true, key(s.note), vel, 0}});
                events.push_back({p + 0.025, {false, key(prevNote), 0, 0}});
                justSlid = true;
            }
            const double next = (i + 1) * 0.25 + ((i + 1) % 2 ? groove : 0.0);
            // A note that does not slide ends its length after any slide overlap, but never later
            // than the next step's position.
            if (!s.slide)
                events.push_back({std::min(next, p + (justSlid ? 0.025 : 0.0) + len(s.accent, justSlid)),
                                  {false, key(s.note), 0, 0}});
            // A slide on the last step has nothing to slide into, so its note ends 0.2485 beats
            // after the step starts.
            if (i + 1 == steps.size() && s.slide)
                events.push_back({p + 0.2485, {false, key(s.note), 0, 0}});
        } else if (tied) {
            // Counted from the previous note's last event: 0.025 later when it had just slid.
            events.push_back(
                {prevPos + (prevJustSlid ? 0.025 : 0.0) + len(prevAccent, false), {false, key(prevNote), 0, 0}});
        }
        prevNote = s.note;
        prevSlide = s.slide;
        prevAccent = s.accent;
        prevJustSlid = justSlid;
        prevPos = p;
    }
    return events;
}

class MidiExport : public ::testing::Test {
protected:
    MidiExport() { setenv("XDG_DATA_HOME", tmp.root().c_str(), 1); }

    void setSteps(const std::vector<StepSpec>& steps)
    {
        Pattern* p = engine.editPattern();
        p->setLength(static_cast<int32_t>(steps.size()));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            p->setNote(int32_t(i), steps[i].note);
            p->setSlide(int32_t(i), steps[i].slide);
            p->setAccent(int32_t(i), steps[i].accent);
        }
    }

    // Prepared before each block: 64 frames at 44.1 kHz, enough for the engine to take up changed
    // parameters.
    void renderOneBlock()
    {
        engine.prepare(44100, 64);
        float l[64], r[64];
        engine.processBlock(l, r, 64);
    }

    ParsedMidi exportAndParse()
    {
        exportMidiFile(engine.savedState(), tmp.path("p.mid"));
        bytes = readBytes(tmp.path("p.mid"));
        return parseMidi(bytes);
    }

    static std::vector<NoteEvent> ticksOf(const std::vector<std::pair<double, NoteEvent>>& events)
    {
        std::vector<NoteEvent> out;
        for (auto [beats, e] : events) {
            // The 1e-6 keeps exact positions from being floored one tick low by rounding error,
            // for example 0.25 * 15360 = 3840.
            e.tick = static_cast<int64_t>(std::floor(beats * 15360 + 1e-6));
            out.push_back(e);
        }
        return out;
    }

    // Each event equals the model's, its tick at most one below the exact time.
    static void expectWithinOneTick(const std::vector<NoteEvent>& got, const std::vector<NoteEvent>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].on, want[i].on) << i;
            EXPECT_EQ(got[i].key, want[i].key) << i;
            EXPECT_EQ(got[i].velocity, want[i].velocity) << i;
            // One tick of slack covers the writer's carried fractions; in the last-step-slides
            // case, for example, a note goes on at 3839 instead of 3840.
            EXPECT_LE(std::llabs(got[i].tick - want[i].tick), 1) << i << ": " << got[i] << " vs " << want[i];
        }
    }

    TempFolder tmp;
    BrakmorSynth engine;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> writerBytes(const std::function<void(MidiFileWriter&)>& write)
{
    MidiFileWriter w;
    write(w);
    // The 22-byte header is skipped, so each case compares only the track's events; no end of
    // track is written here.
    return {w.bytes().begin() + 22, w.bytes().end()};
}

} // namespace

TEST(MidiFileWriter, HeaderTempoNameAndDeltas)
{
    MidiFileWriter empty;
    empty.endTrack();
    // The empty file: a header with format 0, one track and division 0x3C00 = 15360, then a 4-byte
    // track holding only the end-of-track event.
    const std::vector<uint8_t> header = {'M',  'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0x3C,
                                         0x00, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(empty.bytes(), header);

    using Bytes = std::vector<uint8_t>;
    // 120 BPM is 60000000 / 120 = 500000 µs per quarter note, which is 0x07A120 in three bytes.
    EXPECT_EQ(writerBytes([](auto& w) { w.writeTempo(120); }), (Bytes{0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}));
    // Zero, negative, NaN and infinite tempos all fall back to 120 BPM's value.
    for (double bad : {0.0, -5.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(writerBytes([&](auto& w) { w.writeTempo(bad); }), (Bytes{0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20})) << bad;
    // 0.5 BPM would need 120000000 µs, more than 24 bits hold, so the value is held at 0xFFFFFF.
    EXPECT_EQ(writerBytes([](auto& w) { w.writeTempo(0.5); }), (Bytes{0, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF}));

    // 127 characters plus the trailing 0 make 128 bytes, so the length needs two VLQ bytes, 0x81
    // 0x00: 5 bytes of prefix, the text and the 0.
    const Bytes name127 = writerBytes([](auto& w) { w.writeTrackName(std::string(127, 'x')); });
    EXPECT_EQ(Bytes(name127.begin(), name127.begin() + 5), (Bytes{0, 0xFF, 0x03, 0x81, 0x00}));
    EXPECT_EQ(name127.size(), 5u + 127u + 1u);
    // 126 'x' followed by a two-byte 'é' would make 129 bytes with the trailing 0.
    const Bytes cut = writerBytes([](auto& w) { w.writeTrackName(std::string(126, 'x') + "\xC3\xA9"); });
    EXPECT_EQ(cut[3], 127); // 126 bytes + the terminating 0: the split character is dropped
    // An empty name still writes its terminating 0, so the length is 1.
    EXPECT_EQ(writerBytes([](auto& w) { w.writeTrackName(""); }), (Bytes{0, 0xFF, 0x03, 1, 0}));

    struct Case {
        double beats;
        Bytes delta;
    };
    // Beats times 15360 give ticks, written as a VLQ. 127 fits one byte, 128 needs two (0x81
    // 0x00), and 0x3FFF is the largest two-byte value. 1e9 beats is held at the four-byte maximum,
    // and NaN becomes 0.
    const Case cases[] = {
        {0.0, {0x00}},
        {127.0 / 15360, {0x7F}},
        {128.0 / 15360, {0x81, 0x00}},
        {0.118421052, {0x8E, 0x1A}}, // 1818.947 ticks: 1818 written, 0.947 carried
        {0x3FFF / 15360.0, {0xFF, 0x7F}},
        {0x4000 / 15360.0, {0x81, 0x80, 0x00}},
        {1e9, {0xFF, 0xFF, 0xFF, 0x7F}}, // four bytes at most
        {std::nan(""), {0x00}},
    };
    for (const Case& c : cases) {
        Bytes want = c.delta;
        want.insert(want.end(), {0x90, 0x30, 0x40});
        EXPECT_EQ(writerBytes([&](auto& w) { w.writeEvent(0x90, 0x30, 0x40, c.beats); }), want) << c.beats;
    }
    // Data bytes are clamped to 0..127: key 200 becomes 127 and velocity -3 becomes 0.
    EXPECT_EQ(writerBytes([](auto& w) { w.writeEvent(0x90, 200, -3, 0); }), (Bytes{0, 0x90, 0x7F, 0x00}));
}

TEST(MidiFileWriter, CarryAndBackwardDeltas)
{
    using Bytes = std::vector<uint8_t>;
    // Two deltas of 1818.947 ticks: the second carries the first one's fraction over 1.
    EXPECT_EQ(writerBytes([](auto& w) {
                  // 1818 = 14 * 128 + 26 is written 0x8E 0x1A. The second delta, 1818.947 plus the
                  // carried 0.947 = 1819.894, writes 1819 as 0x8E 0x1B.
                  w.writeEvent(0x90, 1, 1, 0.118421052);
                  w.writeEvent(0x80, 1, 0, 0.118421052);
              }),
              (Bytes{0x8E, 0x1A, 0x90, 1, 1, 0x8E, 0x1B, 0x80, 1, 0}));
    // A delta that goes back in time is written as 0 and taken off the next one, so
    // the events after it keep their times.
    EXPECT_EQ(writerBytes([](auto& w) {
                  // 0.25 beats is 3840 ticks, written 0x9E 0x00. -0.125 beats is -1920, written as
                  // 0. The next 3840 minus 1920 writes 1920, which is 0x8F 0x00.
                  w.writeEvent(0x90, 1, 1, 0.25);
                  w.writeEvent(0x80, 1, 0, -0.125);
                  w.writeEvent(0x90, 2, 1, 0.25);
              }),
              (Bytes{0x9E, 0x00, 0x90, 1, 1, 0x00, 0x80, 1, 0, 0x8F, 0x00, 0x90, 2, 1}));
}

TEST_F(MidiExport, EdgeCasesOfThePatternExport)
{
    // Traced for the slide to another note: key 45 goes on at 0. Step 1 is tied to a different
    // note, so key 47 goes on at 3840 and 45 ends 384 ticks later, at 4224. Key 47 does not slide,
    // so it ends at 0.25 + 0.025 + 0.118421052 - 0.025 beats, which is 5658 ticks.
    struct Case {
        const char* what;
        std::vector<StepSpec> steps;
        std::vector<NoteEvent> events;
    };
    // Gate 0.5, Groove 0, Velocity Accent 1 (127), Velocity No Accent 0.5 (64).
    const Case cases[] = {
        {"all rests", std::vector<StepSpec>(16, {0, false, false}), {}},
        {"one note", {{1, false, false}, {0, false, false}}, {{true, 36, 64, 0}, {false, 36, 0, 1818}}},
        {"accented note", {{60, false, true}}, {{true, 95, 127, 0}, {false, 95, 0, 2324}}},
        {"slide to another note",
         {{10, true, false}, {12, false, false}},
         {{true, 45, 64, 0}, {true, 47, 64, 3840}, {false, 45, 0, 4224}, {false, 47, 0, 5658}}},
        {"three tied notes",
         {{10, true, false}, {10, true, false}, {10, false, false}},
         {{true, 45, 64, 0}, {false, 45, 0, 7680 + 1818}}},
        {"accented slide into a rest",
         {{10, true, true}, {0, false, false}},
         {{true, 45, 127, 0}, {false, 45, 0, 2324}}},
        {"tie into a rest",
         {{10, true, false}, {10, true, false}, {0, false, false}},
         {{true, 45, 64, 0}, {false, 45, 0, 3840 + 1818}}},
        {"last step slides",
         {{10, false, false}, {12, true, false}},
         {{true, 45, 64, 0},
          {false, 45, 0, 1818},
          {true, 47, 64, 3839},
          {false, 47, 0, 3840 + 3816}}}, // 0.947 + 0.053 carried: not over 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSteps(c.steps);
        const ParsedMidi midi = exportAndParse();
        ASSERT_TRUE(midi.ok);
        // 500000 µs per quarter note, which is 120 BPM.
        EXPECT_EQ(midi.tempo, 500000u);
        // The track name is the pattern's name followed by its terminating 0.
        EXPECT_EQ(midi.name, engine.editPattern()->name + std::string(1, '\0'));
        EXPECT_EQ(midi.notes, c.events);
    }
    setSteps(std::vector<StepSpec>(16, {0, false, false}));
    exportAndParse();
    EXPECT_EQ(bytes.size(), 22u + 4 + 10 + 7 + 4); // name "pattern 1", tempo, end of track
}

TEST_F(MidiExport, TempoKeysAndUnwritablePaths)
{
    // Notes -128 and 127 test the key clamps, 0 and 127, while note 1 gives key 36. Each note
    // gives an on and an off, six events in all, with the note-on keys at even indices.
    setSteps({{-128, false, false}, {127, false, false}, {1, false, false}});
    // A host tempo of 0 falls back to 500000, which is 120 BPM.
    engine.hostTransport().tempo = 0.0;
    ParsedMidi midi = exportAndParse();
    ASSERT_TRUE(midi.ok);
    EXPECT_EQ(midi.tempo, 500000u);
    ASSERT_EQ(midi.notes.size(), 6u);
    EXPECT_EQ(midi.notes[0].key, 0);
    EXPECT_EQ(midi.notes[2].key, 127);
    EXPECT_EQ(midi.notes[4].key, 36);
    engine.hostTransport().tempo = 140.0;
    // 60000000 / 140 = 428571.4, written as 428571.
    EXPECT_EQ(exportAndParse().tempo, 428571u);

    // Neither a missing folder nor an empty path may create any folder.
    exportMidiFile(engine.savedState(), tmp.path("no/such/folder/x.mid"));
    exportMidiFile(engine.savedState(), "");
    EXPECT_FALSE(std::filesystem::exists(tmp.path("no")));
}

TEST_F(MidiExport, GrooveAndExtremeGatesNeverGoBackInTime)
{
    setSteps({{10, false, true},
              {11, false, true},
              {12, true, false},
              {13, false, false},
              {0, true, true},
              {14, false, true},
              {14, true, false},
              {14, false, false}});
    // Grooves from 0 to 1 and gates inside and outside 0..1 (5 and -3): event ticks must never
    // decrease from one event to the next.
    for (double groove : {0.0, 0.5, 1.0})
        for (double gate : {0.0, 1.0, 5.0, -3.0}) {
            // The trace packs both values into one number; for example, groove 0.5 and gate 1 show
            // as 6.
            SCOPED_TRACE(groove * 10 + gate);
            engine.setParameter(kGroove, groove);
            engine.setParameter(kGate, gate);
            // The positions follow the groove at the next block; here the export sees the
            // new offset with the old positions as well as with fresh ones.
            for (int fresh = 0; fresh < 2; ++fresh) {
                if (fresh)
                    renderOneBlock();
                const ParsedMidi midi = exportAndParse();
                ASSERT_TRUE(midi.ok); // the parser refuses data bytes of 0x80 and above
                for (std::size_t i = 1; i < midi.notes.size(); ++i)
                    EXPECT_GE(midi.notes[i].tick, midi.notes[i - 1].tick);
            }
        }
}

TEST_F(MidiExport, RandomPatternsMatchTheModel)
{
    // A fixed seed makes failures reproducible. Each of 200 rounds has 1 to 64 steps, about a
    // quarter of them rests, notes 1 to 60, and slides and accents each with a one-in-three
    // chance.
    Mutator rng(2024);
    for (int round = 0; round < 200; ++round) {
        std::vector<StepSpec> steps(1 + rng.next() % 64);
        for (StepSpec& s : steps)
            s = {rng.next() % 4 == 0 ? 0 : int(1 + rng.next() % 60), rng.next() % 3 == 0, rng.next() % 3 == 0};
        const double gate = (rng.next() % 1001) / 1000.0;
        // Groove is set only on odd rounds, so half the rounds test the timing without it.
        const double grooveParam = round % 2 ? (rng.next() % 1001) / 1000.0 : 0.0;
        const float accent = float(rng.next() % 1001) / 1000.0f, normal = float(rng.next() % 1001) / 1000.0f;
        engine.setParameter(kGate, gate);
        engine.setParameter(kVelocityAccent, accent);
        engine.setParameter(kVelocityNoAccent, normal);
        engine.setParameter(kGroove, grooveParam);
        setSteps(steps);
        renderOneBlock(); // the step positions follow the groove
        const ParsedMidi midi = exportAndParse();
        ASSERT_TRUE(midi.ok) << round;
        // The model takes gate as a float, as the engine stores it. Velocities are ceil(value *
        // 127), so 0.5 gives 64, and the groove parameter scales to at most 0.09375 beats of
        // delay.
        const auto want = expectedEvents(steps, float(gate), int(std::ceil(double(accent) * 127)),
                                         int(std::ceil(double(normal) * 127)), grooveParam * 0.09375);
        SCOPED_TRACE(round);
        expectWithinOneTick(midi.notes, ticksOf(want));
    }
}

TEST_F(MidiExport, AnIndependentReaderAcceptsTheFile)
{
    // Skipped when python3 has no mido module.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    Mutator rng(77);
    for (int round = 0; round < 5; ++round) {
        std::vector<StepSpec> steps(8 + rng.next() % 57);
        for (StepSpec& s : steps)
            s = {rng.next() % 5 == 0 ? 0 : int(1 + rng.next() % 60), rng.next() % 3 == 0, rng.next() % 2 == 0};
        setSteps(steps);
        engine.hostTransport().tempo = 90.0 + 10 * round;
        exportMidiFile(engine.savedState(), tmp.path("mido.mid"));
        const std::string script = (std::filesystem::path(__FILE__).parent_path() / "check_midi_file.py").string();
        // The script's output is redirected to a text file, which is then read word by word.
        const std::string command = "/usr/bin/python3 '" + script + "' '" + tmp.path("mido.mid") + "' > '" +
                                    tmp.path("mido.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::istringstream in(readText(tmp.path("mido.txt")));
        std::string word;
        int ticks = 0;
        unsigned tempo = 0;
        std::vector<NoteEvent> notes;
        // Each line starts with a keyword: ticks, tempo, or note_on/note_off followed by key,
        // velocity and tick. Any other line is skipped whole.
        while (in >> word) {
            if (word == "ticks") {
                in >> ticks;
            } else if (word == "tempo") {
                in >> tempo;
            } else if (word == "note_on" || word == "note_off") {
                NoteEvent e{word == "note_on", 0, 0, 0};
                in >> e.key >> e.velocity >> e.tick;
                notes.push_back(e);
            } else {
                std::string rest;
                std::getline(in, rest);
            }
        }
        EXPECT_EQ(ticks, 15360);
        // The expected tempo is 60000000 / bpm truncated; for example, 100 BPM gives 600000.
        EXPECT_EQ(tempo, static_cast<unsigned>(60000000.0 / engine.hostTransport().tempo));
        // The model runs with gate 0.5, velocities 127 and 64 and no groove, the values this
        // fixture's fresh engine is expected to export with.
        const auto want = expectedEvents(steps, 0.5, 127, 64);
        expectWithinOneTick(notes, ticksOf(want));
    }
}
