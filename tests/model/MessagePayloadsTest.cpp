/*
 * Encoders and decoders of the records passed between the editor and the engine are checked here.
 * Each record is encoded, sometimes patched byte by byte, and decoded again, and the tests read
 * the wire layout, the round trip, the sizes refused and how each received number is bounded. A
 * pattern record is a 16-byte header, 64 steps of 40 bytes and a 4-byte name length at 2576,
 * followed by the name. The fixed records are 8, 12, 16 and 360 bytes. Export records carry a
 * 16-byte header before the path and extension, and MIDI notes come as 16-byte records. Decoding
 * refuses a record whose sizes do not add up, clamps some numbers and refuses or leaves out
 * others.
 */
#include <gtest/gtest.h>

#include "MessagePayloads.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Reads a little-endian int32. The top byte is widened to uint32_t before the shift so that
// shifting into bit 31 does not overflow int.
int32_t readI32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

double readF64(const std::vector<uint8_t>& b, size_t at)
{
    double v;
    std::memcpy(&v, b.data() + at, 8); // the test machine is little-endian like the wire
    return v;
}

// Twelve steps with varied fields: note 5i, slide on odd steps, accent every third step, fineTime
// in tenths, and step 0 remembers 47 though its note is 0. Steps 12 to 63 keep their defaults.
PatternMessage twelveStepPattern()
{
    PatternMessage m;
    m.index = 7;
    m.length = 12;
    m.playingStep = 3;
    m.name = "Acid line";
    for (int i = 0; i < 12; ++i) {
        m.steps[i].note = i * 5;
        m.steps[i].slide = i % 2;
        m.steps[i].accent = i % 3 == 0;
        m.steps[i].position = i * 0.25;
        m.steps[i].fineTime = 0.1 * (i % 10);
        m.steps[i].fineTune = 0.25;
        m.steps[i].pan = 0.75;
        m.steps[i].lastNote = i == 0 ? 47 : m.steps[i].note; // step 0 is a rest that remembers a B
    }
    return m;
}

} // namespace

TEST(PatternMessagePayload, WireLayoutCarriesNameBehindTheFixedFields)
{
    const auto bytes = encodePatternMessage(twelveStepPattern());
    // 16 header bytes, 64 steps of 40 bytes and a 4-byte name length make 2580, and the name adds
    // its 9 bytes.
    ASSERT_EQ(bytes.size(), 2580u + 9u);
    EXPECT_EQ(readI32(bytes, 0), 7);
    EXPECT_EQ(readI32(bytes, 4), 12);
    // In the header the index is at 0 and the length at 4, the byte at 8 is 0, and the playing
    // step is at 12.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(readI32(bytes, 12), 3);
    // step 1 starts at 16 + 40
    EXPECT_EQ(readI32(bytes, 56), 5);
    // Within a step the note is at +0, slide at +4, accent at +5, the remembered note at +6 and a
    // zero byte at +7. Position, fineTime, fineTune and pan follow as doubles at +8, +16, +24 and
    // +32. Step 1's accent is clear because 1 is not a multiple of 3.
    EXPECT_EQ(bytes[60], 1);
    EXPECT_EQ(bytes[61], 0);
    EXPECT_EQ(bytes[62], 5); // the remembered note in the step's first spare byte
    EXPECT_EQ(bytes[63], 0);
    EXPECT_EQ(bytes[16 + 6], 47);
    EXPECT_DOUBLE_EQ(readF64(bytes, 64), 0.25);
    EXPECT_DOUBLE_EQ(readF64(bytes, 72), 0.1);
    EXPECT_DOUBLE_EQ(readF64(bytes, 80), 0.25);
    EXPECT_DOUBLE_EQ(readF64(bytes, 88), 0.75);
    // step 63 keeps the defaults
    EXPECT_EQ(readI32(bytes, 16 + 63 * 40), 25);
    EXPECT_DOUBLE_EQ(readF64(bytes, 16 + 63 * 40 + 16), 0.5);
    // The name length sits right after the 64th step, at 16 + 64 × 40 = 2576.
    EXPECT_EQ(readI32(bytes, 2576), 9);
    EXPECT_EQ(std::string(bytes.begin() + 2580, bytes.end()), "Acid line");
}

TEST(PatternMessagePayload, RoundTripKeepsEveryField)
{
    const PatternMessage in = twelveStepPattern();
    const auto bytes = encodePatternMessage(in);
    // Decoding must give back all 64 steps, including the default ones after step 11.
    const auto out = decodePatternMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->index, in.index);
    EXPECT_EQ(out->length, in.length);
    EXPECT_EQ(out->playingStep, in.playingStep);
    EXPECT_EQ(out->name, in.name);
    for (int i = 0; i < PatternMessage::kNumSteps; ++i) {
        EXPECT_EQ(out->steps[i].note, in.steps[i].note) << i;
        EXPECT_EQ(out->steps[i].slide, in.steps[i].slide) << i;
        EXPECT_EQ(out->steps[i].accent, in.steps[i].accent) << i;
        EXPECT_EQ(out->steps[i].position, in.steps[i].position) << i;
        EXPECT_EQ(out->steps[i].fineTime, in.steps[i].fineTime) << i;
        EXPECT_EQ(out->steps[i].fineTune, in.steps[i].fineTune) << i;
        EXPECT_EQ(out->steps[i].pan, in.steps[i].pan) << i;
        EXPECT_EQ(out->steps[i].lastNote, in.steps[i].lastNote) << i;
    }
}

TEST(PatternMessagePayload, RefusesRecordsThatDoNotAddUp)
{
    // Copies the record and overwrites four bytes at an offset with a value in machine order,
    // which is the little-endian layout on the test machine.
    auto patch = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const auto good = encodePatternMessage(twelveStepPattern());
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back('x');
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"as encoded", good, true},
        {"one byte short", shorter, false},
        {"one byte long", longer, false},
        {"fixed part only", std::vector<uint8_t>(good.begin(), good.begin() + 2576), false},
        {"empty", {}, false},
        {"index -1", patch(good, 0, -1), true},
        {"index 63", patch(good, 0, 63), true},
        {"index 64", patch(good, 0, 64), false},
        {"index -2", patch(good, 0, -2), false},
        {"length 0", patch(good, 4, 0), true},
        {"length 64", patch(good, 4, 64), true},
        {"length 65", patch(good, 4, 65), false},
        {"length -1", patch(good, 4, -1), false},
        {"name length past the end", patch(good, 2576, 10), false},
        {"huge name length", patch(good, 2576, -1), false},
    };
    // From the cases, the accepted index runs from −1 to 63 and the length from 0 to 64. The total
    // size must be exactly 2580 plus the stated name length, and a name length of −1 is refused as
    // well.
    for (const auto& c : cases)
        EXPECT_EQ(decodePatternMessage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())).has_value(), c.accepted)
            << c.what;
    // A null buffer is refused even when its stated size would fit.
    EXPECT_FALSE(decodePatternMessage(nullptr, 2580));
}

TEST(PatternMessagePayload, LongNameAcceptedUpToTheLimitAndCutOnUtf8Boundary)
{
    PatternMessage m;
    // A name of exactly kMaxPatternNameBytes survives whole.
    m.name = std::string(Payload::kMaxPatternNameBytes, 'n');
    auto bytes = encodePatternMessage(m);
    auto out = decodePatternMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, m.name);

    // 254 ASCII bytes and then a two-byte letter: the letter does not fit and goes whole.
    m.name = std::string(254, 'n') + "\xC3\xA9";
    bytes = encodePatternMessage(m);
    out = decodePatternMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(out);
    // The cut drops the whole two-byte letter rather than leave its first byte as a broken
    // sequence.
    EXPECT_EQ(out->name, std::string(254, 'n'));
}

TEST(PatternMessagePayload, StepValuesFromOutsideAreSanitised)
{
    PatternMessage m;
    m.steps[0].note = 61;
    m.steps[1].note = -1;
    m.steps[2].note = 60;
    m.steps[3].fineTime = std::numeric_limits<double>::quiet_NaN();
    m.steps[4].fineTune = 2.0;
    m.steps[5].pan = -1.0;
    m.steps[6].position = std::numeric_limits<double>::infinity();
    m.steps[7].slide = 5;
    m.steps[8].lastNote = 0;
    m.steps[9].lastNote = 61;
    m.steps[10].lastNote = 1;
    m.steps[11].lastNote = 60;
    auto bytes = encodePatternMessage(m);
    // Step 12 was never set, so its remembered-note byte is overwritten after encoding and reaches
    // the decoder as sent.
    bytes[16 + 12 * 40 + 6] = 200; // a sender that wrote more than a note there
    const auto out = decodePatternMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(out);
    // Notes outside 0 to 60 become 0, a NaN fineTime becomes 0.5, fineTune and pan are clamped to
    // 0 to 1, an infinite position becomes 0 and slide 5 becomes 1.
    EXPECT_EQ(out->steps[0].note, 0);
    EXPECT_EQ(out->steps[1].note, 0);
    EXPECT_EQ(out->steps[2].note, 60);
    EXPECT_EQ(out->steps[3].fineTime, 0.5);
    EXPECT_EQ(out->steps[4].fineTune, 1.0);
    EXPECT_EQ(out->steps[5].pan, 0.0);
    EXPECT_EQ(out->steps[6].position, 0.0);
    EXPECT_EQ(out->steps[7].slide, 1);
    // A step given no remembered note (a 0 byte) or one outside the keys remembers 25.
    EXPECT_EQ(out->steps[8].lastNote, 25);
    EXPECT_EQ(out->steps[9].lastNote, 25);
    EXPECT_EQ(out->steps[10].lastNote, 1);
    EXPECT_EQ(out->steps[11].lastNote, 60);
    EXPECT_EQ(out->steps[12].lastNote, 25);
}

// A relaying host may alter any field: what the editor and the engine read is bounded.
TEST(PatternMessagePayload, EveryNumberOfTheRecordIsBoundedOnReceipt)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        int32_t playing;
        int32_t playingOut;
        double position;
        double positionOut;
    } cases[] = {
        {INT_MIN, 0, -kInf, 0.0}, {-1, 0, -0.25, 0.0},  {0, 0, 0.0, 0.0},           {1, 1, 3.75, 3.75},
        {64, 64, 15.75, 15.75},   {65, 64, 16.5, 16.0}, {INT_MAX, 64, 1e300, 16.0}, {7, 7, std::nan(""), 0.0},
    };
    // The playing step is clamped to 0 to 64 and the position to 0 to 16. NaN and −inf become 0,
    // and 1e300 becomes 16.
    for (const auto& c : cases) {
        PatternMessage m;
        m.playingStep = c.playing;
        m.steps[5].position = c.position;
        m.reserved = 0xA5;
        const auto bytes = encodePatternMessage(m);
        const auto out = decodePatternMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(out) << c.playing;
        EXPECT_EQ(out->playingStep, c.playingOut) << c.playing;
        EXPECT_EQ(out->steps[5].position, c.positionOut) << c.position;
        EXPECT_EQ(out->reserved, 0) << "not read, not taken";
    }
}

TEST(FixedPayloads, RoundTripAndLayout)
{
    const auto edit = encodeStepEditMessage({17, 42});
    // A step edit is the step and the value as little-endian int32 in 8 bytes.
    EXPECT_EQ(edit, (std::array<uint8_t, 8>{17, 0, 0, 0, 42, 0, 0, 0}));
    auto e = decodeStepEditMessage(edit.data(), 8, StepEditValue::kNote);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->step, 17);
    EXPECT_EQ(e->value, 42);

    // A step value has the lane at 0, the step at 4 and a float at 8, 12 bytes in all; the lane
    // written here is 1.
    const auto value = encodeStepValueMessage({1, 63, 0.75f});
    float f;
    std::memcpy(&f, value.data() + 8, 4);
    EXPECT_EQ(f, 0.75f);
    EXPECT_EQ(readI32(std::vector<uint8_t>(value.begin(), value.end()), 0), 1);
    auto v = decodeStepValueMessage(value.data(), 12);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->lane, 0) << "the attribute's name decides the lane";
    EXPECT_EQ(v->step, 63);
    EXPECT_EQ(v->value, 0.75f);

    // A keyboard note is status, note, velocity and a spare int32 in 16 bytes, with the spare at
    // 12.
    const auto key = encodeKeyboardNoteMessage({0x90, 60, 100, -7});
    EXPECT_EQ(readI32(std::vector<uint8_t>(key.begin(), key.end()), 12), -7);
    auto k = decodeKeyboardNoteMessage(key.data(), 16);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->status, 0x90);
    EXPECT_EQ(k->note, 60);
    EXPECT_EQ(k->velocity, 100);
    EXPECT_EQ(k->spare, 0) << "not read, not taken";

    ControllerParamsMessage params;
    for (int i = 0; i < 42; ++i)
        params.parameters[i] = i / 41.0;
    params.hidden = {0.5, 1.0, 0.0};
    const auto pb = encodeControllerParamsMessage(params);
    // 42 parameters and 3 hidden values as doubles make (42 + 3) × 8 = 360 bytes.
    EXPECT_EQ(pb.size(), 360u);
    auto p = decodeControllerParamsMessage(pb.data(), 360);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parameters, params.parameters);
    EXPECT_EQ(p->hidden, params.hidden);
}

TEST(FixedPayloads, WrongSizesAreRefused)
{
    const uint8_t buffer[512] = {};
    uint8_t key[512] = {};
    // The keyboard buffer begins with 0x90, an accepted status, so that only the size decides
    // whether it passes.
    key[0] = 0x90;
    // Each decoder takes exactly one size, and the sizes around it, the other decoders' sizes
    // included, are refused.
    for (uint32_t size : {0u, 7u, 8u, 9u, 11u, 12u, 13u, 15u, 16u, 17u, 359u, 360u, 361u}) {
        EXPECT_EQ(decodeStepEditMessage(buffer, size, StepEditValue::kNote).has_value(), size == 8) << size;
        EXPECT_EQ(decodeStepValueMessage(buffer, size).has_value(), size == 12) << size;
        EXPECT_EQ(decodeKeyboardNoteMessage(key, size).has_value(), size == 16) << size;
        EXPECT_EQ(decodeControllerParamsMessage(buffer, size).has_value(), size == 360) << size;
    }
}

TEST(FixedPayloads, StepEditsOutOfBoundsAreRefusedAndSwitchesReadTheLowByte)
{
    using V = StepEditValue;
    const struct {
        int32_t step;
        int32_t value;
        V kind;
        bool accepted;
        int32_t valueOut;
    } cases[] = {
        {0, 0, V::kNote, true, 0},       {63, 60, V::kNote, true, 60},        {5, 61, V::kNote, false, 0},
        {5, -1, V::kNote, false, 0},     {5, INT_MIN, V::kNote, false, 0},    {64, 20, V::kNote, false, 0},
        {-1, 20, V::kNote, false, 0},    {INT_MIN, 20, V::kSwitch, false, 0}, {3, 0x101, V::kSwitch, true, 1},
        {3, 0x100, V::kSwitch, true, 0}, {3, INT_MIN, V::kSwitch, true, 0},   {3, -1, V::kSwitch, true, 1},
    };
    // Notes must be 0 to 60 and steps 0 to 63, or the edit is refused. A switch keeps only its low
    // byte as 0 or 1, so 0x101 and −1 give 1 while 0x100 and INT_MIN give 0.
    for (const auto& c : cases) {
        const auto bytes = encodeStepEditMessage({c.step, c.value});
        const auto out = decodeStepEditMessage(bytes.data(), 8, c.kind);
        ASSERT_EQ(out.has_value(), c.accepted) << c.step << " " << c.value;
        if (out) {
            EXPECT_EQ(out->step, c.step);
            EXPECT_EQ(out->value, c.valueOut) << c.value;
        }
    }
}

TEST(FixedPayloads, StepValuesAndKeysOutOfBoundsAreRefusedOrBrought)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        int32_t step;
        float value;
        bool accepted;
        float valueOut;
    } values[] = {
        {0, 0.25f, true, 0.25f},         {63, 2.0f, true, 1.0f},  {1, -kInf, true, 0.0f},  {1, kInf, true, 1.0f},
        {1, std::nanf(""), false, 0.0f}, {64, 0.5f, false, 0.0f}, {-1, 0.5f, false, 0.0f}, {INT_MAX, 0.5f, false, 0.0f},
    };
    // Steps outside 0 to 63 and NaN values are refused, and other values, infinities included, are
    // clamped to 0 to 1.
    for (const auto& c : values) {
        const auto bytes = encodeStepValueMessage({2, c.step, c.value});
        const auto out = decodeStepValueMessage(bytes.data(), 12);
        ASSERT_EQ(out.has_value(), c.accepted) << c.step << " " << c.value;
        if (out) {
            EXPECT_EQ(out->value, c.valueOut) << c.value;
        }
    }

    const struct {
        KeyboardNoteMessage key;
        bool accepted;
        int32_t velocityOut;
    } keys[] = {
        {{0x90, 0, 100, 0}, true, 100},    {{0x80, 127, 0, 0}, true, 0},    {{0x90, 60, 200, 0}, true, 127},
        {{0x90, 60, INT_MIN, 0}, true, 0}, {{0x90, 128, 100, 0}, false, 0}, {{0x80, -1, 0, 0}, false, 0},
        {{0xB0, 60, 100, 0}, false, 0},    {{0x91, 60, 100, 0}, false, 0},  {{INT_MIN, 60, 100, 0}, false, 0},
    };
    // Only statuses 0x80 and 0x90 are taken, while 0x91, 0xB0 and INT_MIN are refused. Notes must
    // be 0 to 127, and velocity is clamped to 0 to 127.
    for (const auto& c : keys) {
        const auto bytes = encodeKeyboardNoteMessage(c.key);
        const auto out = decodeKeyboardNoteMessage(bytes.data(), 16);
        ASSERT_EQ(out.has_value(), c.accepted) << c.key.status << " " << c.key.note;
        if (out) {
            EXPECT_EQ(out->status, c.key.status);
            EXPECT_EQ(out->note, c.key.note);
            EXPECT_EQ(out->velocity, c.velocityOut);
        }
    }
}

TEST(FixedPayloads, ParameterValuesAreNormalisedOrNotGiven)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    ControllerParamsMessage in;
    in.parameters.fill(0.5);
    in.parameters[0] = std::nan(""); // a value the sender does not give
    in.parameters[1] = kInf;
    in.parameters[2] = -kInf;
    in.parameters[3] = 1.5;
    in.parameters[4] = -0.5;
    in.parameters[41] = 1.0;
    in.hidden = {1.5, -0.001, 0.25};
    const auto bytes = encodeControllerParamsMessage(in);
    const auto out = decodeControllerParamsMessage(bytes.data(), 360);
    ASSERT_TRUE(out);
    // Non-finite parameters become NaN, which means not given, and finite ones outside 0 to 1 are
    // clamped.
    EXPECT_TRUE(std::isnan(out->parameters[0]));
    EXPECT_TRUE(std::isnan(out->parameters[1]));
    EXPECT_TRUE(std::isnan(out->parameters[2]));
    EXPECT_EQ(out->parameters[3], 1.0);
    EXPECT_EQ(out->parameters[4], 0.0);
    EXPECT_EQ(out->parameters[5], 0.5);
    EXPECT_EQ(out->parameters[41], 1.0);
    EXPECT_TRUE(std::isnan(out->hidden[0])) << "a hidden setting out of range is not given";
    EXPECT_TRUE(std::isnan(out->hidden[1]));
    EXPECT_EQ(out->hidden[2], 0.25);
}

TEST(PatternExportPayload, Utf8PathRoundTrips)
{
    PatternExportMessage m;
    m.path = "/home/\xC3\xBC"
             "ber/M\xC3\xBCsik/\xE6\x97\xA5\xE6\x9C\xAC.pat";
    m.extension = "pat";
    const auto bytes = encodePatternExportMessage(m);
    ASSERT_TRUE(bytes);
    // The record is a 16-byte header followed by the path and extension bytes with no terminators,
    // and the UTF-8 path passes byte for byte.
    EXPECT_EQ(bytes->size(), 16 + m.path.size() + 3);
    const auto out = decodePatternExportMessage(bytes->data(), static_cast<uint32_t>(bytes->size()));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->target, -1);
    EXPECT_EQ(out->path, m.path);
    EXPECT_EQ(out->extension, "pat");

    // The target and the flag are not read: whatever they say, the current pattern goes.
    auto altered = *bytes;
    // The header holds the target at 0, the flag at 4, the path length at 8 and the extension
    // length at 12.
    const int32_t target = INT_MIN;
    std::memcpy(altered.data(), &target, 4);
    altered[4] = 0xFF;
    const auto other = decodePatternExportMessage(altered.data(), static_cast<uint32_t>(altered.size()));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->target, -1);
    EXPECT_FALSE(other->flag);
    EXPECT_EQ(other->path, m.path);
}

TEST(PatternExportPayload, PathsThatDoNotFitAreRefusedNotCut)
{
    PatternExportMessage m;
    m.extension = "mid";
    // A path of exactly kMaxExportPathBytes encodes. One byte more fails, and so do an embedded
    // NUL and a 17-byte extension.
    m.path = "/" + std::string(Payload::kMaxExportPathBytes - 1, 'p');
    EXPECT_TRUE(encodePatternExportMessage(m));
    m.path += "p";
    EXPECT_FALSE(encodePatternExportMessage(m));
    m.path = std::string("/tmp/a\0b", 8);
    EXPECT_FALSE(encodePatternExportMessage(m));
    m.path = "/tmp/a";
    m.extension = std::string(17, 'x');
    EXPECT_FALSE(encodePatternExportMessage(m));
}

TEST(PatternExportPayload, RecordsThatDoNotAddUpAreRefused)
{
    PatternExportMessage m;
    m.path = "/tmp/x";
    m.extension = "303";
    const auto good = *encodePatternExportMessage(m);
    auto patch = [&](size_t at, uint32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto withNul = good;
    // Byte 18 is inside "/tmp/x", so the path holds a NUL while all the lengths still add up.
    withNul[16 + 2] = 0;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"as encoded", good, true},
        {"one short", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16), false},
        {"path length too big", patch(8, 7), false},
        {"huge path length", patch(8, 0xFFFFFFF0u), false},
        {"huge extension length", patch(12, 0xFFFFFFFFu), false},
        {"NUL inside the path", withNul, false},
    };
    // A stated path length of 7 for the 6-byte path is refused, and so are the huge path and
    // extension lengths.
    for (const auto& c : cases)
        EXPECT_EQ(decodePatternExportMessage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())).has_value(),
                  c.accepted)
            << c.what;
}

TEST(MidiNotePayload, CountIsSizeOverSixteen)
{
    // Each record is type, note, sample offset and velocity as int32, so 3 records make 48 bytes.
    const MidiNoteRecord notes[3] = {{1, 60, 0, 100}, {2, 60, 10, 0}, {1, 62, 20, 90}};
    const auto bytes = encodeMidiNotes(notes, 3);
    ASSERT_EQ(bytes.size(), 48u);
    MidiNoteRecord out[64];
    ASSERT_EQ(decodeMidiNotes(bytes.data(), 48, out, 64), 3);
    EXPECT_EQ(out[2].type, 1);
    EXPECT_EQ(out[2].note, 62);
    EXPECT_EQ(out[2].sampleOffset, 20);
    EXPECT_EQ(out[2].velocity, 90);
    // The count is the size divided by 16, rounded down and capped by the room given: 15 bytes
    // give 0, 47 give 2, and room for 1 gives 1.
    EXPECT_EQ(decodeMidiNotes(bytes.data(), 15, out, 64), 0);
    EXPECT_EQ(decodeMidiNotes(bytes.data(), 47, out, 64), 2);
    EXPECT_EQ(decodeMidiNotes(bytes.data(), 48, out, 1), 1);
}

TEST(MidiNotePayload, RecordsThatAreNoNotesAreLeftOutAndTheRestBounded)
{
    const MidiNoteRecord notes[] = {
        {1, 128, 0, 100},           {2, -1, 0, 0},         {3, 60, 0, 100},      {0, 60, 0, 100}, {1, 0, -5, 200},
        {2, 127, INT_MAX, INT_MIN}, {INT_MIN, 60, 0, 100}, {1, INT_MIN, 0, 100},
    };
    const auto bytes = encodeMidiNotes(notes, 8);
    MidiNoteRecord out[64];
    // Records of type 0, 3 or INT_MIN, or with a note outside 0 to 127, are left out. In the kept
    // ones velocity is clamped to 0 to 127 and a negative offset becomes 0, so {1, 0, −5, 200}
    // gives {1, 0, 0, 127}.
    ASSERT_EQ(decodeMidiNotes(bytes.data(), static_cast<uint32_t>(bytes.size()), out, 64), 2);
    EXPECT_EQ(out[0].type, 1);
    EXPECT_EQ(out[0].note, 0);
    EXPECT_EQ(out[0].sampleOffset, 0);
    EXPECT_EQ(out[0].velocity, 127);
    EXPECT_EQ(out[1].type, 2);
    EXPECT_EQ(out[1].note, 127);
    EXPECT_EQ(out[1].sampleOffset, INT_MAX);
    EXPECT_EQ(out[1].velocity, 0);
}
