// The plug-in's readers of bank files and NKS presets: a path that is no regular file (a
// FIFO nobody writes to, a device, a folder) is refused at once and changes nothing.
#include "BrakmorSynth.h"
#include "NksPreset.h"
#include "OddFiles.h"
#include "ProcessorStateStream.h"

#include <gtest/gtest.h>

namespace {

TEST(OddFilesPlugin, BankFilesAndPresetsThatAreNoRegularFileAreRefusedAtOnce)
{
    for (const char* name : {"bank.b303", "preset.nksf"}) {
        const OddFiles odd(name);
        for (const OddPath& p : odd.paths()) {
            SCOPED_TRACE(std::string(name) + ", " + p.kind);
            BrakmorSynth synth;
            const std::string before = synth.patternAt(0)->name;
            bool took = true;
            EXPECT_TRUE(odd.returnsWithoutAWriter([&] {
                took = readBankFile(p.path).has_value() || loadBankFile(p.path, synth) ||
                       readNksProgramChunk(p.path).has_value();
            }));
            EXPECT_FALSE(took);
            EXPECT_EQ(synth.patternAt(0)->name, before);
        }
    }
}

} // namespace
