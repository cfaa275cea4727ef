// The version-3 byte chunk: its size, a round trip, and refused chunks.
#include "ProgramChunk.h"
#include "StateTestSupport.h"

namespace {

// Three hidden settings handed to the writer; the round trip expects them back unchanged in the
// controller message.
const std::array<double, 3> kHidden = {0.25, 1.0, 0.0};

// Parses first and applies only when parsing succeeds, so a refused chunk returns false before the
// engine is touched. The message from applyProgramChunk is copied out only when the caller passes
// somewhere to put it.
bool applyChunk(BrakmorSynth& s, const Bytes& chunk, ControllerParamsMessage* message = nullptr)
{
    auto parsed = parseProgramChunk(chunk.data(), int64_t(chunk.size()));
    if (!parsed)
        return false;
    const ControllerParamsMessage m = applyProgramChunk(s, *parsed);
    if (message)
        *message = m;
    return true;
}

// Offset of the pattern count byte.
constexpr size_t kPatternCountAt = 3 + 4 * 42;

} // namespace

TEST(ProgramChunk, FreshChunkHasTheWriterSize)
{
    BrakmorSynth s;
    const Bytes chunk = writeProgramChunk(s.savedState(), kHidden);
    // The size traces as 172 header and count bytes, then 64 patterns of 562 bytes each, then 32
    // tail bytes: 172 + 35968 + 32 = 36172. Each pattern holds an index byte, a length byte, 16
    // steps of 27 bytes, a name length byte and 127 name bytes.
    ASSERT_EQ(chunk.size(), 36172u);
    EXPECT_EQ(chunk[0], 3);
    EXPECT_EQ(chunk[1], 0);
    EXPECT_EQ(chunk[2], 42);
    EXPECT_EQ(chunk[kPatternCountAt], 64);
    EXPECT_EQ(chunk[kPatternCountAt + 1], 0);  // index
    EXPECT_EQ(chunk[kPatternCountAt + 2], 16); // length
    EXPECT_EQ(chunk[kPatternCountAt + 3], 13); // first note
    // Name length, the name, zeros behind it.
    const size_t name = kPatternCountAt + 3 + 16 * 27;
    EXPECT_EQ(chunk[name], 9);
    EXPECT_EQ(std::string(chunk.begin() + long(name) + 1, chunk.begin() + long(name) + 10), "pattern 1");
    EXPECT_EQ(chunk[name + 10], 0);
    int32_t hiddenCount = 0;
    // The tail is a four-byte random-flags word, the four-byte hidden count and three doubles, so
    // the count starts 28 bytes from the end.
    std::memcpy(&hiddenCount, chunk.data() + chunk.size() - 28, 4);
    EXPECT_EQ(hiddenCount, 3);
}

TEST(ProgramChunk, RoundTripRestoresEverythingButRandomCustom)
{
    BrakmorSynth a;
    changeEngine(a);
    const Bytes chunk = writeProgramChunk(a.savedState(), kHidden);

    BrakmorSynth b;
    b.prepare(44100.0, 64);
    float left[64], right[64];
    // This block runs before the load, so the positions checked after the load must come from the
    // loaded patterns, not from the steps placed here.
    b.processBlock(left, right, 64); // the clock has placed the steps it plays
    ControllerParamsMessage message;
    ASSERT_TRUE(applyChunk(b, chunk, &message));
    EXPECT_FALSE(b.randomizePending());
    EXPECT_EQ(b.getRandomFlags(), a.getRandomFlags());
    for (uint32_t id = 0; id < kNumParams; ++id) {
        EXPECT_FLOAT_EQ(b.getParameter(id), a.getParameter(id)) << id;
        EXPECT_EQ(message.parameters[id], double(b.getParameter(id))) << id;
    }
    EXPECT_EQ(message.hidden, kHidden);
    for (int i = 0; i < PatternBank::kCount; ++i) {
        const Pattern& pa = *a.patterns().getPattern(i);
        const Pattern& pb = *b.patterns().getPattern(i);
        ASSERT_EQ(pb.length, pa.length);
        // Names come back cut to 127 bytes, the room the chunk gives a name.
        EXPECT_EQ(pb.name, pa.name.substr(0, 127));
        for (int j = 0; j < pa.length; ++j) {
            EXPECT_EQ(pb.steps[size_t(j)].note, pa.steps[size_t(j)].note);
            EXPECT_EQ(pb.steps[size_t(j)].accent, pa.steps[size_t(j)].accent);
            // Pan comes back rounded through a float, so the expected value goes through the same
            // rounding.
            EXPECT_EQ(pb.steps[size_t(j)].pan, double(float(pa.steps[size_t(j)].pan)));
        }
    }
    // The next block places the new steps afresh, the groove moving every second one.
    b.processBlock(left, right, 64);
    const Pattern& played = *b.editPattern();
    ASSERT_GE(played.length, 2);
    // Worked example: a groove parameter of 0.5 shifts odd steps by 0.5 × 0.09375 = 0.046875 on
    // top of the j × 0.25 grid.
    const double groove = double(b.getParameter(kGroove)) * 0.09375;
    ASSERT_GT(groove, 0.0);
    for (int j = 0; j < played.length; ++j)
        EXPECT_NEAR(played.steps[size_t(j)].position, j * 0.25 + (j % 2 ? groove : 0.0), 1e-9) << j;
}

TEST(ProgramChunk, RefusedChunksChangeNothing)
{
    BrakmorSynth a;
    changeEngine(a);
    const Bytes good = writeProgramChunk(a.savedState(), kHidden);
    // Copies the good chunk and overwrites one byte, so each case breaks exactly one field.
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    const size_t firstPattern = kPatternCountAt + 1;
    struct Case {
        const char* what;
        Bytes data;
    };
    // Each case sets a value outside what the reader accepts: a version other than 3, a value
    // count other than 42, more than 64 patterns, an index past 63, a length outside 1..64, or a
    // negative hidden count.
    const Case cases[] = {
        {"empty", {}},
        {"version 2", with(0, 2)},
        {"version 4", with(0, 4)},
        {"43 values", with(2, 43)},
        {"65 patterns", with(kPatternCountAt, 65)},
        {"index 64", with(firstPattern, 64)},
        {"length 0", with(firstPattern + 1, 0)},
        {"length 65", with(firstPattern + 1, 65)},
        {"hidden count -1",
         [&] {
             Bytes b = good;
             const int32_t minusOne = -1;
             std::memcpy(b.data() + b.size() - 28, &minusOne, 4);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        BrakmorSynth s;
        // Each case gets a fresh engine. The snapshot compares floats and doubles bitwise, so even
        // rewriting a value with the same number but different bits counts as a change.
        const EngineSnapshot before = snapshot(s);
        EXPECT_FALSE(applyChunk(s, c.data)) << c.what;
        EXPECT_TRUE(snapshot(s) == before) << c.what;
    }
    BrakmorSynth s;
    const EngineSnapshot before = snapshot(s);
    // Every proper prefix must be refused. The step is 1 within 300 bytes of either end and 211 in
    // between. All tries reuse one engine, so any partial apply would show in the final snapshot.
    for (size_t n = 0; n < good.size(); n += (n < 300 || n > good.size() - 300) ? 1 : 211)
        ASSERT_FALSE(applyChunk(s, Bytes(good.begin(), good.begin() + long(n)))) << n;
    EXPECT_TRUE(snapshot(s) == before);
}

TEST(ProgramChunk, FewerHiddenSettingsCountAsZeroAndBadValuesAreBounded)
{
    ByteBuilder b;
    // Version 3 with only four values. As the volume, waveform, tuning and cutoff checks show,
    // these four values fill the first four parameters.
    b.u8(3).u8(0).u8(4);
    b.f32(0.5f).f32(std::nanf("")).f32(2.0f).f32(0.75f);
    b.u8(1).u8(7).u8(1); // pattern 7, length 1
    // One step with note 99 and the doubles -4.0, NaN and 0.25. The checks below expect note 0,
    // fineTune 0 and fineTime 0.5.
    b.put(int8_t(99)).u8(1).u8(0).f64(-4.0).f64(std::nan("")).f64(0.25);
    b.u8(3).text("abc").zeros(124);
    // Random flags 0x40, then a hidden count of 1 with 0.5; the two hidden settings the chunk
    // lacks arrive as 0.
    b.i32(0x40).i32(1).f64(0.5);
    BrakmorSynth s;
    ControllerParamsMessage m;
    ASSERT_TRUE(applyChunk(s, b.b, &m));
    EXPECT_EQ(s.getParameter(kVolume), 0.5f);
    EXPECT_EQ(s.getParameter(kWaveform), 0.0f);     // NaN skipped
    EXPECT_FLOAT_EQ(s.getParameter(kTuning), 0.5f); // 2.0 skipped
    EXPECT_FLOAT_EQ(s.getParameter(kCutOff), 0.75f);
    const PatternStep& st = s.patterns().getPattern(7)->steps[0];
    EXPECT_EQ(s.patterns().getPattern(7)->length, 1);
    EXPECT_EQ(st.note, 0);
    EXPECT_EQ(st.fineTune, 0.0);
    EXPECT_EQ(st.fineTime, 0.5);
    EXPECT_EQ(s.patterns().getPattern(7)->name, "abc");
    EXPECT_EQ(s.getRandomFlags(), 0x40);
    EXPECT_EQ(m.hidden, (std::array<double, 3>{0.5, 0.0, 0.0}));
}
