// Every pattern command of the editor over the real processor and controller: once the
// processor's timer has passed the engine's news on through the controller, the grid shows
// the pattern as it now plays, whether the host runs audio or not, or keeps the processor
// active and sends no blocks.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "EngineTypes.h"
#include "PatternCommandCases.h"
#include "PlatformFactory.h"
#include "PluginInstance.h"
#include "ProcessorTestHost.h"
#include "TempFolder.h"

#include <chrono>
#include <optional>
#include <thread>

using namespace msgtest;
using namespace brakmor::test;

namespace {

class PluginFront {
public:
    PluginFront(Audio audio, std::string bankFolder) : mode(audio), folder(std::move(bankFolder))
    {
        VSTGUI::setPlatformFactory(nullptr); // headless
        host = owned(new TestHostApplication);
        instance.emplace(host.get());
        seedPatterns(instance->engine());
        instance->engine().setParameter(kPatternTrigger, kShownPattern / 31.0);
        if (mode != Audio::kNone) {
            ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
            instance->processor->setupProcessing(setup);
            instance->processor->setActive(1);
        }
        if (mode == Audio::kIdle)
            waitOutTheFirstBlock();
        settle();
        EXPECT_EQ(instance->engine().hostPlaying(), mode == Audio::kPlaying);
    }
    ~PluginFront()
    {
        if (mode != Audio::kNone)
            instance->processor->setActive(0);
    }
    GridRig rig()
    {
        return {*instance->editor, *VSTGUI::HeadlessFrame::of(instance->editor->getFrame()), instance->engine(), folder,
                [this] { settle(); }};
    }

private:
    // The host's timer, and its blocks while the audio runs: a pattern the engine flagged is
    // copied by the next block and delivered by the tick after it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            if (mode == Audio::kStopped || mode == Audio::kPlaying)
                block();
            instance->processor->onTimer(nullptr);
        }
    }
    // Until then the commands are left to the block that should come.
    static void waitOutTheFirstBlock() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
    void block()
    {
        proctest::Block b(256);
        if (mode == Audio::kPlaying) {
            b.context.state |= ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid;
            b.context.projectTimeSamples = sample;
            b.context.projectTimeMusic = double(sample) / 22050.0; // 120 BPM
            sample += 256;
        }
        instance->processor->process(b.data);
    }

    Audio mode;
    std::string folder;
    int64_t sample = 0;
    ScopedRegistry registry;
    IPtr<TestHostApplication> host;
    std::optional<Instance> instance;
};

TEST(PatternCommandsShown, TheGridShowsWhatPlaysAfterEveryCommand)
{
    TempFolder folder;
    runPatternCommandCases<PluginFront>(folder.path());
}

} // namespace
