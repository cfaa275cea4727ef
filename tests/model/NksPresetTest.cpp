// NKS preset files: finding the program chunk among the RIFF chunks.
#include "NksPreset.h"
#include "ProgramChunk.h"
#include "StateTestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

// Creates a uniquely named folder under /tmp and removes it with all its contents when the object
// goes out of scope; write puts the given bytes into a file of that folder and returns the file's
// full path.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array rather than a string literal.
        char pattern[] = "/tmp/brakmor-nks-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const Bytes& data) const
    {
        const auto p = path / name;
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is handed back.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return p.string();
    }
};

// One RIFF chunk. A size of -1 writes the body's true length; any other value is written as the
// declared size while the body stays as given, so a test can make the header disagree with the
// bytes.
struct Chunk {
    std::string id;
    Bytes body;
    int32_t size = -1; // -1: the body's size
};

// Writes "RIFF", a total size left at 0, the form type, then each chunk as its four-byte id, a
// 32-bit size and the body; the three-chunk file below is read although this outer size stays 0.
Bytes riff(const std::vector<Chunk>& chunks, const char* form = "NIKS")
{
    ByteBuilder b;
    b.text("RIFF").i32(0).text(form);
    for (const Chunk& c : chunks) {
        b.text(c.id).i32(c.size < 0 ? int32_t(c.body.size()) : c.size);
        b.b.insert(b.b.end(), c.body.begin(), c.body.end());
        // An odd-length body is followed by one pad byte that its size does not count: a 5-byte
        // body takes 6 bytes of the file.
        if (c.body.size() & 1)
            b.u8(0);
    }
    return b.b;
}

// The PCHK body is a 32-bit version followed by the program bytes; a successful read returns only
// the bytes after the version.
Chunk pchk(const Bytes& program, int32_t version = 1)
{
    ByteBuilder b;
    b.i32(version);
    b.b.insert(b.b.end(), program.begin(), program.end());
    return {"PCHK", b.b};
}

// Built once from a synth whose CutOff is 0.625, so the round trip at the end of the first test
// can see that value come back.
const Bytes kProgram = [] {
    BrakmorSynth s;
    s.setParameter(kCutOff, 0.625);
    return writeProgramChunk(s.savedState(), {0, 0, 0});
}();

} // namespace

TEST(NksPreset, ProgramChunkIsFoundBehindUpToThreeOtherChunks)
{
    TempDir dir;
    const Chunk nisi{"NISI", Bytes(5, 1)}; // odd: one pad byte follows
    const Chunk nica{"NICA", Bytes(8, 2)};
    const Chunk plid{"PLID", Bytes(3, 3)};
    const auto three = dir.write("three.nksf", riff({nisi, nica, plid, pchk(kProgram)}));
    // The same chunks with one more in front puts PCHK fifth; the reader then finds nothing
    // although the file is otherwise well formed.
    const auto four = dir.write("four.nksf", riff({nisi, nica, plid, nisi, pchk(kProgram)}));
    const auto first = readNksProgramChunk(three);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, kProgram); // size - 4 bytes: exactly the program chunk
    EXPECT_FALSE(readNksProgramChunk(four));

    // The returned bytes must still parse and apply as a full program, restoring CutOff to 0.625.
    auto parsed = parseProgramChunk(first->data(), int64_t(first->size()));
    ASSERT_TRUE(parsed);
    BrakmorSynth s;
    applyProgramChunk(s, *parsed);
    EXPECT_FLOAT_EQ(s.getParameter(kCutOff), 0.625f);
}

TEST(NksPreset, BadFilesGiveNothing)
{
    TempDir dir;
    const Chunk other{"NISI", Bytes(4, 1)};
    struct Case {
        const char* what;
        Bytes data;
    };
    // Halving the file cuts into the PCHK body; this file is read after the loop, not as one of
    // the refused cases.
    Bytes truncated = riff({pchk(kProgram)});
    truncated.resize(truncated.size() / 2);
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF",
         [] {
             Bytes b = riff({pchk(kProgram)});
             b[0] = 'X';
             return b;
         }()},
        {"not NIKS", riff({pchk(kProgram)}, "WAVE")},
        {"PCHK version 2", riff({pchk(kProgram, 2)})},
        {"PCHK size 0", riff({Chunk{"PCHK", {}, 0}})},
        {"PCHK size 262145", riff({Chunk{"PCHK", pchk(kProgram).body, 262145}})},
        {"PCHK size 4 (only the version)", riff({Chunk{"PCHK", Bytes{1, 0, 0, 0}}})},
        {"other chunk of size 0 ends the search", riff({Chunk{"NISI", {}, 0}, pchk(kProgram)})},
        {"other chunk of negative size", riff({Chunk{"NISI", {}, -8}, pchk(kProgram)})},
        {"other chunk larger than the file", riff({Chunk{"NISI", Bytes(4, 0), 1 << 30}, pchk(kProgram)})},
        {"only other chunks", riff({other, other})},
    };
    // Every case is written to the same file name; each write replaces the previous contents.
    for (const Case& c : cases)
        EXPECT_FALSE(readNksProgramChunk(dir.write("bad.nksf", c.data))) << c.what;
    // An empty path and a path to a file that does not exist give nothing as well.
    EXPECT_FALSE(readNksProgramChunk(""));
    EXPECT_FALSE(readNksProgramChunk((dir.path / "missing.nksf").string()));

    // A truncated chunk hands over what arrived; the program parser then refuses it.
    const auto part = readNksProgramChunk(dir.write("cut.nksf", truncated));
    // The reader still returns the part that arrived, so refusing this file is left to
    // parseProgramChunk.
    ASSERT_TRUE(part);
    EXPECT_LT(part->size(), kProgram.size());
    EXPECT_FALSE(parseProgramChunk(part->data(), int64_t(part->size())));
}
