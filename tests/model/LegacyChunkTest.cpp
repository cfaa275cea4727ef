// Older chunks, alone and behind a "VstW" header; both sides of the plug-in read the same.
#include "ProcessorStateStream.h"
#include "StateTestSupport.h"

#include <limits>

using namespace Steinberg;

namespace {

// One stored pattern: its slot, step count and name. nameLength overrides the length byte so a
// test can state more than the name holds.
struct LegacyPattern {
    int index;
    int length;
    std::string name;
    int nameLength = -1; // -1: the name's size
};

// Builds an old chunk: version, an extra byte only above version 1, value count and float values,
// pattern count (patternCount can make it lie), then per pattern its index, length, three bytes
// per step, a length byte and a 127-byte name field.
struct LegacySpec {
    int version = 2;
    std::vector<float> values;
    std::vector<LegacyPattern> patterns = {{3, 4, "old one"}, {20, 2, "two"}};
    int patternCount = -1; // -1: patterns.size()

    Bytes build() const
    {
        ByteBuilder b;
        b.u8(version);
        if (version > 1)
            b.u8(0x5A); // the extra byte
        b.u8(int(values.size()));
        for (float v : values)
            b.f32(v);
        b.u8(patternCount < 0 ? int(patterns.size()) : patternCount);
        for (const auto& p : patterns) {
            b.u8(p.index).u8(p.length);
            for (int j = 0; j < p.length; ++j)
                b.u8(j == 0 ? 0 : 10 + j).u8(j & 1).u8(j == 1 ? 7 : 0);
            b.u8(p.nameLength < 0 ? int(p.name.size()) : p.nameLength);
            std::string field = p.name;
            field.resize(127, '\0');
            b.text(field);
        }
        return b.b;
    }
};

// Value i is (0.05 + 0.07i) mod 1, giving 0.05, 0.12, 0.19 and so on, so every value lies in [0,
// 1).
std::vector<float> values(int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(float(std::fmod(0.05 + 0.07 * i, 1.0)));
    return v;
}

// Puts a big-endian "VstW" header before the chunk: the tag, headerSize, the integers 1 and 0,
// then headerSize − 8 zero bytes (kept between 0 and 4096), 160 more zeros and the chunk. The
// default 12 gives 4 padding bytes.
Bytes vstState(const Bytes& chunk, int32_t headerSize = 12)
{
    ByteBuilder b;
    b.big = true;
    b.text("VstW").i32(headerSize).i32(1).i32(0);
    b.zeros(size_t(std::clamp(headerSize - 8, 0, 4096))); // a lying size gets no more bytes
    b.zeros(160);
    b.b.insert(b.b.end(), chunk.begin(), chunk.end());
    return b.b;
}

bool load(BrakmorSynth& s, const Bytes& data, size_t prefix = 0)
{
    auto stream = streamOf(data, prefix);
    return loadComponentState(s, stream);
}

// Reads the state as the controller side does; a refused state gives an empty list.
std::vector<ParameterValue> controllerSide(const Bytes& data)
{
    auto stream = streamOf(data);
    auto state = readComponentState(stream);
    return state ? controllerParameters(*state) : std::vector<ParameterValue>{};
}

} // namespace

TEST(LegacyChunk, VstStateWithFifteenValuesSetsTheSameIdsOnBothSides)
{
    LegacySpec spec;
    spec.values = values(15);
    spec.values[kPatternTrigger] = 0.5f;
    const Bytes data = vstState(spec.build());

    BrakmorSynth s;
    ASSERT_TRUE(load(s, data, 11));
    const Pattern* p = s.patterns().getPattern(3);
    EXPECT_EQ(p->length, 4);
    EXPECT_EQ(p->name, "old one");
    EXPECT_EQ(p->steps[0].note, 0);
    EXPECT_EQ(p->steps[2].note, 12);
    EXPECT_TRUE(p->steps[1].slide);
    EXPECT_TRUE(p->steps[1].accent);
    EXPECT_EQ(p->steps[1].fineTune, 0.5); // the chunk has no fine values
    EXPECT_FLOAT_EQ(s.getParameter(kCutOff), spec.values[kCutOff]);
    EXPECT_EQ(s.getParameter(kLegacy), 1.0f);
    // 0.5 x 32/31 picks pattern int(0.516 x 31) = 16.
    EXPECT_EQ(s.currentPatternIndex(), 16);

    // The controller gets ids 0 to 12 and 14, no id 13, and Legacy last at 1.0. Entry 13 (id 14)
    // carries 0.5 × 32/31, about 0.516.
    const auto controller = controllerSide(data);
    std::vector<uint32_t> ids;
    for (const auto& v : controller)
        ids.push_back(v.id);
    const std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, kLegacy};
    EXPECT_EQ(ids, expected);
    EXPECT_DOUBLE_EQ(controller[13].value, double(float(0.5 * 32 / 31)));
    EXPECT_EQ(controller.back().value, 1.0);
}

TEST(LegacyChunk, FullChunkNeverRandomisesAndKeepsOutputsAlone)
{
    LegacySpec spec;
    spec.values = values(42);
    spec.values[kRandomCustom] = 0.0f;   // "randomise" if it were applied
    spec.values[kPatternTrigger] = 1.0f; // 32/31 is capped at 1
    spec.values[kLegacy] = 0.0f;
    BrakmorSynth s;
    const EngineSnapshot before = snapshot(s);
    ASSERT_TRUE(load(s, vstState(spec.build())));
    EXPECT_FALSE(s.randomizePending());
    EXPECT_EQ(s.getParameter(kLegacy), 1.0f);
    // The trigger 1.0 scaled by 32/31 is capped at 1, and 1 × 31 picks pattern 31.
    EXPECT_EQ(s.currentPatternIndex(), 31);
    for (const auto& v : controllerSide(vstState(spec.build()))) {
        EXPECT_NE(v.id, uint32_t(kRandomCustom));
        EXPECT_FALSE(v.id >= kHostPlaying && v.id <= kPitchBend) << v.id;
        EXPECT_LE(v.value, 1.0);
    }
    // Patterns other than the two stored are untouched.
    const EngineSnapshot after = snapshot(s);
    EXPECT_EQ(after.lengths[5], before.lengths[5]);
    EXPECT_EQ(after.names[5], before.names[5]);
}

TEST(LegacyChunk, VersionOneHasNoExtraByte)
{
    LegacySpec spec;
    spec.version = 1;
    spec.values = values(3);
    const Bytes chunk = spec.build();
    EXPECT_EQ(chunk[1], 3); // the second byte is the count
    BrakmorSynth s;
    ASSERT_TRUE(load(s, vstState(chunk)));
    // values[2] lands on Tuning, so the values start right after the count, with no extra byte.
    EXPECT_FLOAT_EQ(s.getParameter(kTuning), spec.values[2]);
    EXPECT_EQ(s.patterns().getPattern(20)->name, "two");
}

TEST(LegacyChunk, RefusedChunksAndHeadersChangeNothing)
{
    struct Case {
        const char* what;
        Bytes data;
    };
    auto spec = [](auto change) {
        LegacySpec s;
        s.values = values(15);
        change(s);
        return s.build();
    };
    const Bytes good = spec([](LegacySpec&) {});
    const Case cases[] = {
        {"version 3", vstState(spec([](LegacySpec& s) { s.version = 3; }))},
        {"version 0", vstState(spec([](LegacySpec& s) { s.version = 0; }))},
        {"version 200", vstState(spec([](LegacySpec& s) { s.version = 200; }))},
        {"43 values", vstState(spec([](LegacySpec& s) { s.values = values(43); }))},
        {"no patterns", vstState(spec([](LegacySpec& s) { s.patterns.clear(); }))},
        {"65 patterns", vstState(spec([](LegacySpec& s) { s.patternCount = 65; }))},
        {"index 64", vstState(spec([](LegacySpec& s) { s.patterns[1].index = 64; }))},
        {"length 0", vstState(spec([](LegacySpec& s) { s.patterns[1].length = 0; }))},
        {"length 65", vstState(spec([](LegacySpec& s) { s.patterns[0].length = 65; }))},
        {"header size 7", vstState(good, 7)},
        {"header size -1", vstState(good, -1)},
        {"header size 2^31-1", vstState(good, std::numeric_limits<int32_t>::max())},
        {"header size larger than the stream", vstState(Bytes(good.begin(), good.begin() + 100), 12)},
        {"header read little-endian",
         [&] {
             // Reversing bytes 4 to 7 stores the header size little-endian, so a big-endian read
             // turns 12 into 0x0C000000, far past the stream.
             Bytes b = vstState(good);
             std::swap(b[4], b[7]);
             std::swap(b[5], b[6]);
             return b;
         }()},
        {"tag only", Bytes{'V', 's', 't', 'W'}},
    };
    // Each case must fail to load, leave the snapshot as it was and give the controller nothing.
    // Cut Off is set first so the engine is not at its start values.
    for (const Case& c : cases) {
        BrakmorSynth s;
        s.setParameter(kCutOff, 0.8);
        const EngineSnapshot before = snapshot(s);
        EXPECT_FALSE(load(s, c.data)) << c.what;
        EXPECT_TRUE(snapshot(s) == before) << c.what;
        EXPECT_TRUE(controllerSide(c.data).empty()) << c.what;
    }
}

TEST(LegacyChunk, HeaderSizesSkipTheirExtraBytes)
{
    LegacySpec spec;
    spec.values = values(5);
    // Sizes from 8 (7 is refused) up to 1000 all reach the chunk, because vstState pads each one
    // by headerSize − 8 bytes. Value 4 lands on Resonance.
    for (int32_t size : {8, 12, 40, 1000}) {
        BrakmorSynth s;
        ASSERT_TRUE(load(s, vstState(spec.build(), size))) << size;
        EXPECT_FLOAT_EQ(s.getParameter(kResonance), spec.values[4]) << size;
    }
}

TEST(LegacyChunk, NamesAreBoundedByTheirField)
{
    LegacySpec spec;
    spec.values = values(1);
    // Slot 0 states 200 bytes for a 127-byte name and slot 1 states 5 for "abc". The names come
    // out as the full field and as "abc", never past the field or into its zero padding.
    spec.patterns = {{0, 1, std::string(127, 'q'), 200}, {1, 1, "abc", 5}};
    BrakmorSynth s;
    ASSERT_TRUE(load(s, vstState(spec.build())));
    EXPECT_EQ(s.patterns().getPattern(0)->name, std::string(127, 'q'));
    EXPECT_EQ(s.patterns().getPattern(1)->name, "abc");
}

TEST(LegacyChunk, TruncationBeforeTheLastNameFieldIsRefused)
{
    LegacySpec spec;
    spec.values = values(15);
    const Bytes data = vstState(spec.build());
    // This is the offset where the last pattern's 127-byte name field starts, and every cut from 0
    // bytes up to it is refused.
    const size_t lastField = data.size() - 127;
    BrakmorSynth s;
    const EngineSnapshot before = snapshot(s);
    // All cuts use the same engine, so the one snapshot check after the loop shows that none of
    // the refused loads changed it.
    for (size_t n = 0; n <= lastField; ++n)
        ASSERT_FALSE(load(s, Bytes(data.begin(), data.begin() + long(n)))) << n;
    EXPECT_TRUE(snapshot(s) == before);
    // Old files may end inside the last name field: what is there is the name.
    ASSERT_TRUE(load(s, Bytes(data.begin(), data.begin() + long(lastField + 2))));
    EXPECT_EQ(s.patterns().getPattern(20)->name, "tw");
}
