// Every reader of an outside pattern or wavetable file opens only a regular file and never
// waits on the open: a FIFO nobody writes to, a device or a folder is refused at once.
#include "AblPatternReader.h"
#include "BrakmorPatternReader.h"
#include "BrakmorSynth.h"
#include "DefaultPattern.h"
#include "FileTestSupport.h"
#include "OddFiles.h"
#include "PatternFile.h"
#include "PatternFolders.h"
#include "PhoscyonPatternReader.h"
#include "ScopedEnv.h"
#include "UserPatternFolder.h"
#include "UserWavetable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Pairs a label for the trace and the file name handed to OddFiles with a call that reduces one
// reader's result to a bool.
struct Reader {
    const char* name;
    const char* fileName;
    std::function<bool(const std::string&)> takes; // true: the reader took something
};

TEST(OddFiles, PatternAndWavetableReadersRefuseWhatIsNoRegularFileAtOnce)
{
    // The importers get index -1 here. Only whether anything came back is checked.
    const Reader readers[] = {
        {"own pattern file", "a.303", [](const std::string& p) { return PatternFile::read(p).has_value(); }},
        {"own pattern import", "a.303", [](const std::string& p) { return importBrakmorPattern(p, -1).has_value(); }},
        {"ABL2", "a.pat", [](const std::string& p) { return ImportABL2Pattern(p, -1).has_value(); }},
        {"ABL3", "a.pat", [](const std::string& p) { return ImportABL3Pattern(p, -1).has_value(); }},
        {"Phoscyon", "a.phptr", [](const std::string& p) { return importPhoscyonPattern(p, -1).has_value(); }},
        {"WAV wavetable", "a.wav", [](const std::string& p) { return readWavetablePeriod(p).has_value(); }},
    };
    for (const Reader& r : readers) {
        // paths() gives the odd entries to try under this file name, each with a kind that appears
        // in the trace.
        const OddFiles odd(r.fileName);
        for (const OddPath& path : odd.paths()) {
            SCOPED_TRACE(std::string(r.name) + ", " + path.kind);
            // Starts true, so a call whose lambda never runs still fails the check below.
            bool took = true;
            // The wrapped read must come back even though nobody opens the other end of a FIFO.
            EXPECT_TRUE(odd.returnsWithoutAWriter([&] { took = r.takes(path.path); })) << "waited on the open";
            EXPECT_FALSE(took);
        }
    }
}

TEST(OddFiles, TheDefaultPatternIsRefusedAtOnceAndTheEngineKeepsItsFactoryPattern)
{
    // The USER folder is made under the temporary data home before OddFiles places its entries
    // there.
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.root().string().c_str());
    const std::string userFolder = data.root().string() + "/Veldrinax/Brakmor/Patterns/USER";
    std::filesystem::create_directories(userFolder);
    // An untouched engine that supplies the expected pattern 0.
    BrakmorSynth factory;
    const OddFiles odd("userdefault.303", userFolder);
    auto engine = std::make_unique<BrakmorSynth>();
    EXPECT_TRUE(odd.returnsWithoutAWriter([&] {
        // LoadDefaultPattern runs only when a pattern came back. When the file is refused, the
        // engine keeps the pattern it was built with.
        if (std::optional<DefaultPattern> p = readDefaultPattern(userDefaultPatternPath()))
            engine->LoadDefaultPattern(std::move(*p));
    }));
    const Pattern& made = *engine->patternAt(0);
    const Pattern& expected = *factory.patternAt(0);
    EXPECT_EQ(made.name, expected.name);
    EXPECT_EQ(made.length, expected.length);
    for (int i = 0; i < expected.length; ++i)
        EXPECT_EQ(made.steps[size_t(i)].note, expected.steps[size_t(i)].note) << i;
}

TEST(OddFiles, TheUserFoldersFileIsRefusedAtOnce)
{
    TempFolder config;
    const OddFiles odd("user-dirs.dirs", config.root().string());
    ScopedEnv configHome("XDG_CONFIG_HOME", config.root().string().c_str());
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv documents("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    std::string folder;
    EXPECT_TRUE(odd.returnsWithoutAWriter([&] { folder = documentsFolder(); }));
    // With the folders file refused, the result is HOME followed by /Documents.
    EXPECT_EQ(folder, "/home/someone/Documents");
}

} // namespace
