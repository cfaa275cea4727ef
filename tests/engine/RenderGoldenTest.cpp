#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "EngineRig.h"

// The factory pattern for two bars in the Internal sync type, as brakmor-render prints it.
// BRAKMOR_REGENERATE_GOLDEN=1 rewrites the file from the current engine.
TEST(RenderGolden, FactoryPatternTwoBarsOfMidi)
{
    EngineRig rig(44100.0, 256);
    rig.useSync(kInternal);
    rig.setInternalTempo(120.0);
    rig.synth.restartTransport();
    rig.render(2 * 88200, 256);
    const std::string got = toString(rig.midi);

    const std::string path = std::string(BRAKMOR_TEST_DATA) + "/factory-two-bars.midi.txt";
    if (const char* regen = std::getenv("BRAKMOR_REGENERATE_GOLDEN"); regen && std::string(regen) == "1") {
        std::ofstream(path) << got;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
}
