// Every pattern file the editor's export command writes, byte for byte, from one fixed
// engine state. The ABL2 and ABL3 entries of the menu both write the "pat" form.
#include <gtest/gtest.h>

#include <memory>

#include "EditorCommands.h"
#include "EngineOwner.h"
#include "FormatGoldens.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

namespace {

TEST(PatternExportGoldens, EveryFormatOfTheCurrentPattern)
{
    ScopedRegistry registry;
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
    TempFolder dir;
    // The own file renames the pattern after itself: each file comes from an engine of its own.
    for (const char* ext : {"303", "pat", "phptr", "mid"}) {
        SCOPED_TRACE(ext);
        auto synth = std::make_unique<BrakmorSynth>();
        formats::shapeEngine(*synth);
        EngineOwner owner(*synth);
        PatternExportMessage request;
        request.path = dir.path() + "/Acid Walk";
        request.extension = ext;
        ASSERT_TRUE(EditorCommands::exportPattern(owner, request, {}));
        const std::string file = std::string("Acid Walk.") + ext;
        formats::expectFormat(file, formats::fileBytes(dir.path() + "/" + file));
    }
}

} // namespace
