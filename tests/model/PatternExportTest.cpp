// The own pattern file is written from the saved state; the name it gives the pattern
// reaches the engine, whether the user-interface thread or the audio thread owns it.
#include <gtest/gtest.h>

#include <memory>

#include "BrakmorSynth.h"
#include "EditorCommands.h"
#include "EngineOwner.h"
#include "TempFolder.h"

namespace {

// Two passes with a fresh engine each: the second activates the owner before any export and
// deactivates it at the end.
TEST(PatternExport, TheOwnFilesNameReachesTheEngineOnlyWhenWritten)
{
    TempFolder dir;
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        auto synth = std::make_unique<BrakmorSynth>();
        synth->prepare(44100.0, 64);
        EngineOwner owner(*synth);
        if (active)
            owner.activate();
        auto exportAs = [&](const std::string& path) {
            PatternExportMessage request;
            request.path = path;
            request.extension = "303";
            const bool written = EditorCommands::exportPattern(owner, request, {});
            // Settling after each export lets a name handed to the engine arrive before the checks
            // read it.
            owner.settle();
            return written;
        };
        // Clears any pending change flag so that the checks below see only what the exports cause.
        synth->takePatternChanged();
        const std::string factoryName = synth->editPattern()->name;

        // Writing into a folder that does not exist fails and leaves both the name and the flag
        // untouched.
        EXPECT_FALSE(exportAs(dir.path() + "/no/such/folder/Other"));
        EXPECT_EQ(synth->editPattern()->name, factoryName);
        EXPECT_FALSE(synth->takePatternChanged());

        // A file named "userdefault" is written but does not rename the pattern.
        EXPECT_TRUE(exportAs(dir.path() + "/userdefault"));
        EXPECT_EQ(synth->editPattern()->name, factoryName);
        EXPECT_FALSE(synth->takePatternChanged());

        EXPECT_TRUE(exportAs(dir.path() + "/Bass"));
        EXPECT_EQ(synth->editPattern()->name, "Bass");
        EXPECT_TRUE(synth->takePatternChanged());
        // The owner's readable view sees the new name as well.
        EXPECT_EQ(owner.readable().editPattern()->name, "Bass");
        owner.deactivate();
    }
}

} // namespace
