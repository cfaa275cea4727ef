// What the program's object writes, byte for byte, after taking one fixed state: its bank
// and program chunks, and the state file it keeps between runs.
#include <gtest/gtest.h>

#include "BrakmorStateFile.h"
#include "FormatGoldens.h"
#include "ProcessorState.h"
#include "ProgramChunk.h"
#include "ScopedEnv.h"
#include "StandaloneRig.h"

namespace {

// An opaque bank file's header: magic, sizes, ids, 128 spare bytes, then the chunk's size.
constexpr size_t kFxbHeader = 160;

std::vector<uint8_t> fixedChunk()
{
    BrakmorSynth synth;
    formats::shapeEngine(synth);
    ProcessorStateData flagsOnly;
    flagsOnly.randomFlags = formats::kRandomFlags;
    applyProcessorState(synth, flagsOnly);
    return writeProgramChunk(synth.savedState(), formats::kHidden);
}

void putBig(std::vector<uint8_t>& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void putLittle(std::vector<uint8_t>& b, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(uint8_t(v >> shift));
}

void putTag(std::vector<uint8_t>& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

TEST(FormatGoldens, ProgramObjectChunksAndStateFile)
{
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
    const std::vector<uint8_t> fixed = fixedChunk();

    StandaloneRig rig;
    rig.host.start();
    ASSERT_EQ(rig.setChunk(fixed), 1);
    rig.host.process(256);
    formats::expectFormat("standalone-bank-chunk.bin", rig.chunk());
    void* bytes = nullptr;
    const auto size = int32_t(rig.host.dispatch(effGetChunk, 1, 0, &bytes));
    ASSERT_GT(size, 0);
    formats::expectFormat("standalone-program-chunk.bin",
                          std::vector<uint8_t>(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size));

    ASSERT_TRUE(programstate::store(*rig.object));
    formats::expectFormat("programstate.bin", formats::fileBytes(programstate::path()));
}

// The preset files the program opens carry the same chunk: what it holds afterwards is what
// it held after taking the chunk itself.
TEST(FormatGoldens, BankAndNksFilesReadIntoTheSameState)
{
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
    const std::vector<uint8_t> fixed = fixedChunk();
    TempFolder dir;
    for (bool fxb : {true, false}) {
        SCOPED_TRACE(fxb ? "fxb" : "nksf");
        StandaloneRig rig;
        rig.host.start();
        std::vector<uint8_t> file;
        if (fxb) {
            putTag(file, "CcnK");
            putBig(file, uint32_t(kFxbHeader - 8 + fixed.size()));
            putTag(file, "FBCh");
            putBig(file, 2);
            putBig(file, uint32_t(rig.host.effect->uniqueID));
            putBig(file, 1);
            putBig(file, 1);
            file.resize(kFxbHeader - 4, 0);
            putBig(file, uint32_t(fixed.size()));
        } else {
            putTag(file, "RIFF");
            putLittle(file, uint32_t(4 + 8 + 4 + fixed.size() + 8 + 2));
            putTag(file, "NIKS");
            putTag(file, "NISI"); // a chunk that is skipped, of an odd size
            putLittle(file, 1);
            file.push_back('x');
            file.push_back(0);
            putTag(file, "PCHK");
            putLittle(file, uint32_t(4 + fixed.size()));
            putLittle(file, 1);
        }
        file.insert(file.end(), fixed.begin(), fixed.end());
        const std::string path = dir.path() + (fxb ? "/bank.fxb" : "/preset.nksf");
        writeFile(path, file);
        if (fxb)
            rig.object->readFxbFile(path);
        else
            rig.object->readNksfFile(path);
        rig.host.process(256);
        formats::expectFormat("standalone-bank-chunk.bin", rig.chunk());
    }
}

} // namespace
