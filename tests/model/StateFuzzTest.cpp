// Every state and chunk reader over mutated valid inputs: no crash, no sanitizer finding,
// and whatever is accepted applies cleanly. BRAKMOR_FUZZ_ITERATIONS raises the count.
#include "ControllerState.h"
#include "NksPreset.h"
#include "ProcessorStateStream.h"
#include "ProgramChunk.h"
#include "StateTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Steinberg;

namespace {

class Mutator {
public:
    // OR-ing in 1 keeps the state nonzero, because a xorshift state of zero would stay zero
    // forever.
    explicit Mutator(uint64_t seed) : x(seed | 1) {}

    // Xorshift64 with shifts 13, 7 and 17; the result is bits 11 to 42 of the state.
    uint32_t next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return uint32_t(x >> 11);
    }
    // Returns 0 for n = 0, so an empty buffer never leads to a modulo by zero.
    size_t below(size_t n) { return n ? next() % n : 0; }

    // Applies one to four random edits to a copy. Each edit picks a position in 0..size, so
    // truncating at the full size or inserting at the end is possible.
    Bytes mutate(const Bytes& in)
    {
        Bytes b = in;
        const int edits = 1 + int(below(4));
        for (int e = 0; e < edits; ++e) {
            const size_t at = below(b.size() + 1);
            switch (below(6)) {
            case 0:
                if (!b.empty())
                    b[at % b.size()] ^= uint8_t(1u << below(8));
                break;
            case 1: {
                // Boundary bytes around small counts, the signed-byte limits and 127/128.
                static const uint8_t interesting[] = {0, 1, 2, 3, 0x3F, 0x40, 0x41, 0x7F, 0x80, 0xFF, 127, 128};
                if (!b.empty())
                    b[at % b.size()] = interesting[below(sizeof(interesting))];
                break;
            }
            case 2: // a lying 32-bit count
                // Writes a boundary int32 at an offset taken modulo size − 3, which keeps all four
                // bytes inside the buffer.
                if (b.size() >= 4) {
                    const int32_t v[] = {-1, 0, 64, 65, 127, 128, 0x7FFFFFFF, int32_t(0x80000000)};
                    const int32_t pick = v[below(8)];
                    std::memcpy(b.data() + at % (b.size() - 3), &pick, 4);
                }
                break;
            case 3:
                // Truncates at the chosen position; at == size leaves the buffer unchanged.
                b.resize(at);
                break;
            case 4: // a NaN or out-of-range double
                // The same placement rule as the int32 case, for eight bytes.
                if (b.size() >= 8) {
                    const double v[] = {std::nan(""), INFINITY, -1.0, 2.0, 1e300};
                    std::memcpy(b.data() + at % (b.size() - 7), &v[below(5)], 8);
                }
                break;
            default: {
                // Inserts 0 to 15 random bytes at the chosen position.
                const size_t n = below(16);
                for (size_t i = 0; i < n; ++i)
                    b.insert(b.begin() + long(std::min(at, b.size())), uint8_t(next()));
                break;
            }
            }
        }
        return b;
    }

private:
    uint64_t x;
};

int iterations(int base)
{
    // A non-numeric or non-positive value still gives one iteration, because atoi returns 0 and
    // max lifts it to 1.
    if (const char* env = std::getenv("BRAKMOR_FUZZ_ITERATIONS"))
        return std::max(1, std::atoi(env));
    return base;
}

Bytes smallValidState()
{
    BrakmorSynth s;
    for (int i = 0; i < PatternBank::kCount; ++i)
        s.patterns().getPattern(i)->setLength(1 + i % 3);
    MemoryStream m;
    saveComponentState(s.savedState(), &m);
    return bytesOf(m);
}

Bytes legacyChunk()
{
    ByteBuilder b;
    // A version-2 chunk: 16 float values, then two patterns (indices 0 and 9). Each pattern has
    // three 3-byte steps, a name length byte and 127 name bytes.
    b.u8(2).u8(0).u8(16);
    for (int i = 0; i < 16; ++i)
        b.f32(float(i) / 16.0f);
    b.u8(2);
    for (int p = 0; p < 2; ++p) {
        b.u8(p * 9).u8(3);
        for (int j = 0; j < 3; ++j)
            b.u8(12 + j).u8(j & 1).u8(1);
        b.u8(4).text("name").zeros(123);
    }
    return b.b;
}

Bytes vstState()
{
    ByteBuilder b;
    // The header fields are written big-endian; the legacy chunk is appended as raw bytes,
    // unchanged.
    b.big = true;
    b.text("VstW").i32(12).i32(1).i32(0).zeros(4).zeros(160);
    const Bytes chunk = legacyChunk();
    b.b.insert(b.b.end(), chunk.begin(), chunk.end());
    return b.b;
}

} // namespace

TEST(StateFuzz, ComponentStateReadersSurviveMutations)
{
    // Three seeds taken in turn: a component state, a header-wrapped legacy chunk and a bare
    // legacy chunk.
    const Bytes seeds[] = {smallValidState(), vstState(), legacyChunk()};
    Mutator m(0x5EED1234);
    BrakmorSynth target;
    int accepted = 0;
    for (int i = 0; i < iterations(1000); ++i) {
        const Bytes& seed = seeds[size_t(i) % 3];
        const Bytes data = m.mutate(seed);
        // Up to two unrelated bytes in front check that the loader reads from the stream's current
        // position.
        auto stream = streamOf(data, m.below(3));
        // One engine takes every accepted load, so the bounds checked after the loop must hold for
        // whatever mix of inputs got through.
        if (loadComponentState(target, stream))
            ++accepted;
        auto again = streamOf(data);
        if (auto state = readComponentState(again)) {
            // Any accepted state must yield only values the controller can use.
            for (const ParameterValue& p : controllerParameters(*state))
                ASSERT_TRUE(usableParameter(p.value));
        }
        auto legacy = streamOf(data);
        IBStreamer in(legacy);
        if (auto chunk = readLegacyChunk(in))
            applyLegacyChunk(target, *chunk, false);
        auto controller = streamOf(data);
        IBStreamer cin(controller);
        (void)readControllerState(cin);
    }
    EXPECT_GT(accepted, 0); // the mutations are not all fatal
    // Invariants every accepted load must keep: lengths 1..64, names of at most 127 bytes, and
    // notes 0..60 and fineTune 0..1 in all 64 steps of each pattern.
    for (int i = 0; i < PatternBank::kCount; ++i) {
        const Pattern* p = target.patterns().getPattern(i);
        ASSERT_TRUE(p->length >= 1 && p->length <= 64);
        ASSERT_LE(p->name.size(), 127u);
        for (const PatternStep& st : p->steps)
            ASSERT_TRUE(st.note >= 0 && st.note <= 60 && st.fineTune >= 0 && st.fineTune <= 1);
    }
}

TEST(StateFuzz, ProgramChunkAndNksReadersSurviveMutations)
{
    BrakmorSynth source;
    for (int i = 0; i < PatternBank::kCount; ++i)
        source.patterns().getPattern(i)->setLength(1 + i % 2);
    const Bytes program = writeProgramChunk(source.savedState(), {0.5, 0.5, 0.5});
    Mutator m(0xC0FFEE);
    BrakmorSynth target;
    for (int i = 0; i < iterations(800); ++i) {
        const Bytes data = m.mutate(program);
        if (auto chunk = parseProgramChunk(data.data(), int64_t(data.size())))
            applyProgramChunk(target, *chunk);
    }

    char pattern[] = "/tmp/brakmor-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, giving a fresh folder that is removed at the end.
    const std::filesystem::path dir = mkdtemp(pattern);
    ByteBuilder file;
    // A RIFF file with an NIKS form, a small NISI chunk and a PCHK chunk. The PCHK size counts the
    // four-byte i32 in front of the program bytes.
    file.text("RIFF").i32(0).text("NIKS").text("NISI").i32(3).u8(1).u8(2).u8(3).u8(0);
    file.text("PCHK").i32(int32_t(program.size() + 4)).i32(1);
    file.b.insert(file.b.end(), program.begin(), program.end());
    const std::string path = (dir / "f.nksf").string();
    // Each round writes the mutated file to disk and reads it back through the NKS reader.
    for (int i = 0; i < iterations(800) / 5; ++i) {
        const Bytes data = m.mutate(file.b);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (auto bytes = readNksProgramChunk(path)) {
            // An accepted chunk must never exceed the format's size limit.
            ASSERT_LE(bytes->size(), size_t(NksFormat::kMaxChunk));
            if (auto chunk = parseProgramChunk(bytes->data(), int64_t(bytes->size())))
                applyProgramChunk(target, *chunk);
        }
    }
    std::filesystem::remove_all(dir);
}
