// What the program keeps between runs, and the files its object reads: a kept state comes
// back byte for byte; a missing, corrupt or refused one changes nothing and stays; a path
// that is no regular file (a FIFO nobody writes to, a device, a folder) is refused at once.
#include <gtest/gtest.h>

#include "BrakmorStateFile.h"
#include "OddFiles.h"
#include "StandaloneRig.h"
#include "WinRegistry.h"

#include <filesystem>
#include <functional>

namespace {

TEST(ProgramState, AStoredStateComesBackWhole)
{
    std::vector<uint8_t> stored;
    {
        StandaloneRig rig;
        // A fresh rig has no kept state yet, so restore reports kMissing.
        EXPECT_EQ(programstate::restore(*rig.object), programstate::Restore::kMissing);
        // A parameter, a hidden parameter and a pattern name are changed, so the round trip has to
        // carry more than defaults.
        rig.object->setParameter(kCutOff, 0.125f);
        rig.object->setHiddenParam(kDarkMode, 1.0);
        rig.engine().patternAt(5)->setName("Kept");
        ASSERT_TRUE(programstate::store(*rig.object));
        // The stored file must hold exactly the object's own chunk.
        stored = rig.chunk();
        EXPECT_EQ(readFile(programstate::path()), stored);
        // The kept state sits under the folder the rig's registry points at.
        EXPECT_EQ(programstate::path(), rig.registry.path() + "/Veldrinax/Brakmor/programstate.bin");

        StandaloneRig next;
        // Pointing the registry folder at the first rig's lets the second rig find the file the
        // first one stored.
        win::setRegistryFolder(rig.registry.path()); // the next run, with the same settings
        EXPECT_EQ(programstate::restore(*next.object), programstate::Restore::kRestored);
        EXPECT_EQ(next.chunk(), stored);
        EXPECT_EQ(next.engine().patternAt(5)->name, "Kept");
        EXPECT_FLOAT_EQ(next.object->getParameter(kCutOff), 0.125f);
        EXPECT_EQ(next.object->getHiddenParam(kDarkMode), 1.0);
    }
}

TEST(ProgramState, ACorruptOrForeignStateChangesNothingAndIsLeftInPlace)
{
    // An older chunk that the object itself takes: only what this program wrote is a kept state.
    Bytes older;
    // Builds a chunk by hand in an older layout. The assert below shows that setChunk takes it
    // (returns 1), yet restore must still refuse it.
    older.u8(2).u8(0).u8(1).le(0.8f).u8(1).u8(5).u8(2).u8(30).u8(0).u8(0).u8(40).u8(0).u8(1).u8(3).text("Old", 127);
    const std::vector<uint8_t> legacy = older.b;
    ASSERT_EQ(StandaloneRig().setChunk(legacy), 1);

    StandaloneRig rig;
    const std::vector<uint8_t> fresh = rig.chunk();
    std::vector<uint8_t> cut = fresh;
    // Half of a valid chunk.
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> newer = fresh;
    // Changes only the first byte of a valid chunk; the case list calls this a later version.
    newer[0] = 4;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {{"empty", {}},
                                                                             {"cut short", cut},
                                                                             {"a later version", newer},
                                                                             {"an older chunk", legacy},
                                                                             {"text", {'h', 'e', 'l', 'l', 'o'}}};
    // The folder must exist before writeFile can place each case.
    std::filesystem::create_directories(rig.registry.path() + "/Veldrinax/Brakmor");
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(programstate::path(), bytes);
        // Each refusal must leave the object's chunk as it was built and the file's bytes
        // untouched, checked below.
        EXPECT_EQ(programstate::restore(*rig.object), programstate::Restore::kRefused);
        EXPECT_EQ(rig.chunk(), fresh);
        EXPECT_EQ(readFile(programstate::path()), bytes);
    }
}

TEST(OddFilesProgram, TheObjectsReadersAndTheKeptStateRefuseWhatIsNoRegularFileAtOnce)
{
    struct Reader {
        const char* name;
        // Each row pairs a file name, whose extension selects the kind of file, with the object
        // method that reads it.
        std::function<void(Brakmor&, const std::string&)> read;
    };
    const Reader readers[] = {
        {"a.303", [](Brakmor& o, const std::string& p) { o.openCommandLinePattern(p); }},
        {"a.b303", [](Brakmor& o, const std::string& p) { o.readBankFile(p); }},
        {"a.nksf", [](Brakmor& o, const std::string& p) { o.readNksfFile(p); }},
        {"a.fxb", [](Brakmor& o, const std::string& p) { o.readFxbFile(p); }},
    };
    for (const Reader& r : readers) {
        // OddFiles provides, for that file name, paths that are not regular files, each with a
        // kind used in the trace.
        const OddFiles odd(r.name);
        for (const OddPath& p : odd.paths()) {
            SCOPED_TRACE(std::string(r.name) + ", " + p.kind);
            StandaloneRig rig;
            const std::vector<uint8_t> before = rig.chunk();
            // returnsWithoutAWriter expects the read to return even when nothing ever writes to
            // the path; the chunk must then be unchanged.
            EXPECT_TRUE(odd.returnsWithoutAWriter([&] { r.read(*rig.object, p.path); }));
            EXPECT_EQ(rig.chunk(), before);
        }
    }

    StandaloneRig rig;
    const std::vector<uint8_t> before = rig.chunk();
    const std::string folder = rig.registry.path() + "/Veldrinax/Brakmor";
    std::filesystem::create_directories(folder);
    // The same odd paths are placed where the kept state lives, so restore meets them under its
    // own file name.
    const OddFiles odd("programstate.bin", folder);
    // Starting from kRestored means the kRefused check below only passes if restore actually ran
    // and set the result.
    programstate::Restore result = programstate::Restore::kRestored;
    EXPECT_TRUE(odd.returnsWithoutAWriter([&] { result = programstate::restore(*rig.object); }));
    EXPECT_EQ(result, programstate::Restore::kRefused);
    EXPECT_EQ(rig.chunk(), before);
}

} // namespace
