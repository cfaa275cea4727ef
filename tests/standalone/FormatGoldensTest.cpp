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

TEST(FormatGoldens, ProgramObjectChunksAndStateFile)
{
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
    std::vector<uint8_t> fixed;
    {
        BrakmorSynth synth;
        formats::shapeEngine(synth);
        ProcessorStateData flagsOnly;
        flagsOnly.randomFlags = formats::kRandomFlags;
        applyProcessorState(synth, flagsOnly);
        fixed = writeProgramChunk(synth, formats::kHidden);
    }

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

} // namespace
