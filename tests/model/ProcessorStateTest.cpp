// The processor's component state: round trips, its byte layout, and hostile streams.
#include "ProcessorStateStream.h"
#include "StateTestSupport.h"

#include <limits>

using namespace Steinberg;

namespace {

// Serializes the engine's saved state into memory, fails the test if saving reports failure, and
// returns the bytes.
Bytes saved(const BrakmorSynth& s)
{
    MemoryStream stream;
    EXPECT_TRUE(saveComponentState(s.savedState(), &stream));
    return bytesOf(stream);
}

// prefix is passed on to streamOf; StreamsNeedNotStartAtZeroNorSeek loads with 37.
bool load(BrakmorSynth& s, const Bytes& data, size_t prefix = 0)
{
    auto stream = streamOf(data, prefix);
    return loadComponentState(s, stream);
}

// Reads a T through memcpy, so the offset needs no alignment; the caller must keep offset +
// sizeof(T) within the buffer, since nothing here checks it.
template <class T>
T at(const Bytes& b, size_t offset)
{
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}

// A small valid state: parameters, flags 5, three patterns; each field can be spoiled.
struct SmallState {
    // Version 3 is the one value the refused cases leave accepted; 2, 4 and -1 are refused.
    int64_t version = 3;
    double cutoff = 0.25; // id 3
    int32_t count = 3;
    int32_t thirdIndex = 9;
    int32_t secondLength = 3;
    int32_t firstNote = 20;
    double firstFineTune = 0.75;
    int32_t thirdNameLength = -2; // -2: the true length
    std::string thirdName = "acid";

    // Layout: int64 version, 37 doubles, int32 flags, int32 count, then for each pattern its
    // index, its length, that many steps of three int32 (note, slide, accent) and three doubles
    // (fine tune, fine time, pan), 36 bytes each, and finally an int32 name length followed by the
    // name bytes.
    Bytes build() const
    {
        ByteBuilder b;
        b.i64(version);
        // Slot 3 holds CutOff (id 3); every other slot gets 0.5.
        for (int i = 0; i < 37; ++i)
            b.f64(i == 3 ? cutoff : 0.5);
        b.i32(5).i32(count);
        auto pattern = [&](int32_t index, int32_t length, const std::string& name, int32_t nameLength) {
            b.i32(index).i32(length);
            for (int j = 0; j < length; ++j) {
                // Only step 0 of pattern 2 takes firstNote and firstFineTune, so spoiling them
                // touches exactly one step.
                const bool first = index == 2 && j == 0;
                // Notes count up from 30, slide alternates with j & 1, and accent is always 1.
                b.i32(first ? firstNote : 30 + j).i32(j & 1).i32(1);
                b.f64(first ? firstFineTune : 0.25).f64(0.5).f64(0.625);
            }
            // A name length of -2 writes the true length; any other value makes the length
            // disagree with the bytes that follow.
            b.i32(nameLength == -2 ? int32_t(name.size()) : nameLength).text(name);
        };
        pattern(2, 2, "first", -2);
        pattern(40, secondLength, "", -2);
        // A count below 3 leaves the third pattern out; count 4 announces a fourth pattern that is
        // never written.
        if (count >= 3)
            pattern(thirdIndex, 4, thirdName, thirdNameLength);
        return b.b;
    }
};

} // namespace

TEST(ProcessorState, ChangedEngineRoundTripsEveryParameterAndAllPatterns)
{
    BrakmorSynth a;
    changeEngine(a);
    const Bytes data = saved(a);

    BrakmorSynth b;
    ASSERT_TRUE(load(b, data));
    for (uint32_t id = 0; id < kNumParams; ++id)
        EXPECT_FLOAT_EQ(b.getParameter(id), a.getParameter(id)) << "id " << id;
    EXPECT_EQ(b.getRandomFlags(), a.getRandomFlags());
    EXPECT_EQ(b.currentPatternIndex(), 7);
    for (int i = 0; i < PatternBank::kCount; ++i) {
        const Pattern& pa = *a.patterns().getPattern(i);
        const Pattern& pb = *b.patterns().getPattern(i);
        ASSERT_EQ(pb.length, pa.length) << i;
        EXPECT_EQ(pb.name, pa.name) << i;
        for (int j = 0; j < pa.length; ++j) {
            const PatternStep& x = pa.steps[size_t(j)];
            const PatternStep& y = pb.steps[size_t(j)];
            EXPECT_EQ(y.note, x.note);
            EXPECT_EQ(y.slide, x.slide);
            EXPECT_EQ(y.accent, x.accent);
            // The first load yields each fine value rounded through float, so the comparison uses
            // the same rounding.
            EXPECT_EQ(y.fineTune, double(float(x.fineTune)));
            EXPECT_EQ(y.fineTime, double(float(x.fineTime)));
            EXPECT_EQ(y.pan, double(float(x.pan)));
            // lastNote is compared only for steps that hold a note; rest steps are not checked.
            if (x.note != 0) {
                EXPECT_EQ(y.lastNote, x.note);
            }
        }
    }
    // From the second trip on the bytes are exact (the first rounds fine values to float).
    const Bytes again = saved(b);
    BrakmorSynth c;
    ASSERT_TRUE(load(c, again));
    // A second save of a loaded state reproduces the bytes it was loaded from.
    EXPECT_EQ(saved(c), again);
    EXPECT_EQ(again.size(), data.size());
}

TEST(ProcessorState, FreshStateHasTheLayoutTheFormatImplies)
{
    BrakmorSynth s;
    const Bytes b = saved(s);
    // 8 + 37 doubles + flags + count + 64 x (index, length, 16 steps of 36 bytes, name length)
    // + the names "pattern 1".."pattern 64".
    ASSERT_EQ(b.size(), size_t(8 + 37 * 8 + 8 + 64 * (12 + 16 * 36) + 9 * 9 + 55 * 10));
    EXPECT_EQ(at<int64_t>(b, 0), 3);
    EXPECT_EQ(at<double>(b, 8 + 0 * 8), 1.0);              // Volume
    EXPECT_EQ(at<double>(b, 8 + 3 * 8), double(0.09375f)); // CutOff
    EXPECT_EQ(at<double>(b, 8 + 16 * 8), 1.0);             // Delay Sync
    EXPECT_EQ(at<double>(b, 8 + 29 * 8), 0.0);             // id 34, Legacy
    EXPECT_EQ(at<double>(b, 8 + 30 * 8), double(0.6725f)); // id 35
    // 304 = 8 + 37 × 8, the first byte after the parameter doubles; the count follows at 308 and
    // the first pattern record at 312.
    EXPECT_EQ(at<int32_t>(b, 304), 7);                     // random flags
    EXPECT_EQ(at<int32_t>(b, 308), 64);                    // pattern count
    EXPECT_EQ(at<int32_t>(b, 312), 0);                     // index
    EXPECT_EQ(at<int32_t>(b, 316), 16);                    // length
    EXPECT_EQ(at<int32_t>(b, 320), 13);                    // step 0 note
    // Step 1 starts 36 bytes after step 0 at 320; slide is at +4, accent at +8, and fine tune at
    // +12, after the three int32 fields.
    EXPECT_EQ(at<int32_t>(b, 320 + 36 + 4), 1);            // step 1 slide
    EXPECT_EQ(at<int32_t>(b, 320 + 36 + 8), 1);            // step 1 accent
    EXPECT_EQ(at<double>(b, 320 + 12), 0.5);               // fine tune
    EXPECT_EQ(at<int32_t>(b, 320 + 16 * 36), 9);           // name length
    // The name starts 4 bytes after its length; "pattern 1" is 9 bytes, so the next pattern's
    // index starts at +13.
    EXPECT_EQ(std::string(b.begin() + 320 + 16 * 36 + 4, b.begin() + 320 + 16 * 36 + 13), "pattern 1");
    EXPECT_EQ(at<int32_t>(b, 320 + 16 * 36 + 13), 1); // next index
}

TEST(ProcessorState, DelaySyncIsStoredAsASwitch)
{
    // The threshold is 0.5: 0.49 is stored as 0.0, while 0.5 and 0.8 are stored as 1.0.
    for (double v : {0.49, 0.5, 0.0, 0.8}) {
        BrakmorSynth s;
        s.setParameter(kDelaySync, v);
        EXPECT_EQ(at<double>(saved(s), 8 + 16 * 8), v >= 0.5 ? 1.0 : 0.0) << v;
    }
}

TEST(ProcessorState, StoredNbStepIsNotAppliedSoPatternsKeepTheirLengths)
{
    SmallState st;
    Bytes b = st.build();
    const double sixtyFourSteps = 1.0;
    // Overwrites slot 10 (Nb Step) with 1.0, the normalized value for 64 steps.
    std::memcpy(b.data() + 8 + 10 * 8, &sixtyFourSteps, 8);
    BrakmorSynth s;
    ASSERT_TRUE(load(s, b));
    // Pattern 0 is absent from the state and keeps 16 steps; patterns 2 and 40 take their stored
    // lengths, not 64.
    EXPECT_EQ(s.patterns().getPattern(0)->length, 16);
    EXPECT_EQ(s.patterns().getPattern(2)->length, 2);
    EXPECT_EQ(s.patterns().getPattern(40)->length, 3);
    EXPECT_EQ(s.patterns().getPattern(40)->name, "");
    EXPECT_EQ(s.patterns().getPattern(9)->name, "acid");
    EXPECT_FLOAT_EQ(s.getParameter(kCutOff), 0.25f);
    EXPECT_EQ(s.getRandomFlags(), 5);
}

TEST(ProcessorState, StepsBeyondAShorterStoredLengthKeepTheirValues)
{
    BrakmorSynth s;
    Pattern* p = s.patterns().getPattern(2);
    p->setLength(8);
    p->steps[5].writeNote(44);
    // Loading sets the length to 2 and writes only those two steps, so step 5 still holds 44.
    ASSERT_TRUE(load(s, SmallState{}.build()));
    EXPECT_EQ(p->length, 2);
    EXPECT_EQ(p->steps[5].note, 44);
    EXPECT_EQ(p->steps[0].note, 20);
    EXPECT_EQ(p->steps[0].fineTune, 0.75);
}

TEST(ProcessorState, RefusedStatesChangeNothing)
{
    struct Case {
        const char* what;
        void (*spoil)(SmallState&);
    };
    // Valid states use version 3, indexes 0 to 63, lengths 1 to 64 and counts up to 64, and every
    // name must fit within the stream. Before each load the engine gets a changed name and changed
    // flags, so any partial apply would show in the snapshot.
    const Case cases[] = {
        {"version 2", [](SmallState& s) { s.version = 2; }},
        {"version 4", [](SmallState& s) { s.version = 4; }},
        {"version -1", [](SmallState& s) { s.version = -1; }},
        {"third index 64", [](SmallState& s) { s.thirdIndex = 64; }},
        {"third index -1", [](SmallState& s) { s.thirdIndex = -1; }},
        {"length 0", [](SmallState& s) { s.secondLength = 0; }},
        {"length 65", [](SmallState& s) { s.secondLength = 65; }},
        {"count 65", [](SmallState& s) { s.count = 65; }},
        {"count -1", [](SmallState& s) { s.count = -1; }},
        {"count larger than the patterns", [](SmallState& s) { s.count = 4; }},
        {"name length -1", [](SmallState& s) { s.thirdNameLength = -1; }},
        {"name length 2^31-1", [](SmallState& s) { s.thirdNameLength = std::numeric_limits<int32_t>::max(); }},
        {"name length past the end", [](SmallState& s) { s.thirdNameLength = 5; }},
    };
    for (const Case& c : cases) {
        SmallState st;
        c.spoil(st);
        BrakmorSynth s;
        s.patterns().getPattern(2)->setName("keep");
        s.setRandomFlags(99);
        const EngineSnapshot before = snapshot(s);
        EXPECT_FALSE(load(s, st.build())) << c.what;
        EXPECT_TRUE(snapshot(s) == before) << c.what;
    }
}

TEST(ProcessorState, OutOfRangeValuesAreBoundedNotTrusted)
{
    struct Case {
        const char* what;
        void (*spoil)(SmallState&);
        void (*check)(BrakmorSynth&);
    };
    // Here each state still loads: note, fine tune and name are bounded per field, and a parameter
    // that is not finite or lies outside 0 to 1 keeps its previous value, 0.09375 for CutOff.
    const Case cases[] = {
        {"note 1000 becomes a rest, its remembered note stays", [](SmallState& s) { s.firstNote = 1000; },
         [](BrakmorSynth& e) {
             EXPECT_EQ(e.patterns().getPattern(2)->steps[0].note, 0);
             EXPECT_EQ(e.patterns().getPattern(2)->steps[0].lastNote, 25);
         }},
        {"note -3 becomes a rest", [](SmallState& s) { s.firstNote = -3; },
         [](BrakmorSynth& e) { EXPECT_EQ(e.patterns().getPattern(2)->steps[0].note, 0); }},
        {"fine tune 7 is clamped", [](SmallState& s) { s.firstFineTune = 7.0; },
         [](BrakmorSynth& e) { EXPECT_EQ(e.patterns().getPattern(2)->steps[0].fineTune, 1.0); }},
        {"fine tune NaN is the centre", [](SmallState& s) { s.firstFineTune = std::nan(""); },
         [](BrakmorSynth& e) { EXPECT_EQ(e.patterns().getPattern(2)->steps[0].fineTune, 0.5); }},
        {"parameter NaN is skipped", [](SmallState& s) { s.cutoff = std::nan(""); },
         [](BrakmorSynth& e) { EXPECT_FLOAT_EQ(e.getParameter(kCutOff), 0.09375f); }},
        {"parameter infinity is skipped", [](SmallState& s) { s.cutoff = INFINITY; },
         [](BrakmorSynth& e) { EXPECT_FLOAT_EQ(e.getParameter(kCutOff), 0.09375f); }},
        {"parameter 1.5 is skipped", [](SmallState& s) { s.cutoff = 1.5; },
         [](BrakmorSynth& e) { EXPECT_FLOAT_EQ(e.getParameter(kCutOff), 0.09375f); }},
        {"a long name keeps 127 bytes", [](SmallState& s) { s.thirdName = std::string(300, 'n'); },
         [](BrakmorSynth& e) { EXPECT_EQ(e.patterns().getPattern(9)->name, std::string(127, 'n')); }},
        {"a name ends at its first zero byte", [](SmallState& s) { s.thirdName = std::string("ab\0cd", 5); },
         [](BrakmorSynth& e) { EXPECT_EQ(e.patterns().getPattern(9)->name, "ab"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallState st;
        c.spoil(st);
        BrakmorSynth s;
        ASSERT_TRUE(load(s, st.build()));
        c.check(s);
        // Pattern 40 is written after the spoiled values, so its length shows that loading went on
        // past them.
        EXPECT_EQ(s.patterns().getPattern(40)->length, 3); // the rest of the state still applies
    }
}

TEST(ProcessorState, EveryTruncationIsRefusedAndChangesNothing)
{
    const Bytes small = SmallState{}.build();
    BrakmorSynth s;
    const EngineSnapshot before = snapshot(s);
    // Every prefix shorter than the whole state is refused; the same engine is reused, so any
    // partial apply would accumulate and show in the final snapshot.
    for (size_t n = 0; n < small.size(); ++n)
        ASSERT_FALSE(load(s, Bytes(small.begin(), small.begin() + long(n)))) << n;
    EXPECT_TRUE(snapshot(s) == before);

    // A whole bank, cut at a stride and near both ends.
    BrakmorSynth a;
    changeEngine(a);
    const Bytes full = saved(a);
    // Every cut in the first 400 and the last 120 bytes is tried; in between, the cut advances by
    // 499 bytes.
    for (size_t n = 0; n < full.size(); n += (n < 400 || n > full.size() - 120) ? 1 : 499)
        ASSERT_FALSE(load(s, Bytes(full.begin(), full.begin() + long(n)))) << n;
    EXPECT_TRUE(snapshot(s) == before);
}

TEST(ProcessorState, StreamsNeedNotStartAtZeroNorSeek)
{
    BrakmorSynth a;
    changeEngine(a);
    const Bytes data = saved(a);

    BrakmorSynth b;
    ASSERT_TRUE(load(b, data, 37));
    EXPECT_EQ(b.patterns().getPattern(63)->length, 64);

    // A stream that only reads forward gives the same engine as the prefixed load.
    ForwardOnlyStream forward(data.data(), TSize(data.size()));
    BrakmorSynth c;
    ASSERT_TRUE(loadComponentState(c, &forward));
    EXPECT_TRUE(snapshot(c) == snapshot(b));

    // Written behind other bytes, the state starts where the stream stood.
    MemoryStream stream;
    const char junk[5] = {1, 2, 3, 4, 5};
    stream.write(const_cast<char*>(junk), 5);
    ASSERT_TRUE(saveComponentState(a.savedState(), &stream));
    // The bytes written after the five leading bytes equal a plain save.
    EXPECT_EQ(bytesOf(stream, 5), data);
}

TEST(ProcessorState, AFailedWriteIsReportedWhereverItHappens)
{
    BrakmorSynth s;
    const size_t full = saved(s).size();
    // Each limit below the full size, including 8, exactly the version, must make saving report
    // failure.
    for (int64 limit : {int64(0), int64(7), int64(8), int64(300), int64(full / 2), int64(full - 1)}) {
        FailingStream stream(limit);
        EXPECT_FALSE(saveComponentState(s.savedState(), &stream)) << limit;
    }
    // A limit equal to the full size is enough; null streams are refused for both saving and
    // loading.
    FailingStream roomy{int64(full)};
    EXPECT_TRUE(saveComponentState(s.savedState(), &roomy));
    EXPECT_FALSE(saveComponentState(s.savedState(), nullptr));
    EXPECT_FALSE(loadComponentState(s, nullptr));
}
