// An editor left alone draws nothing: once it has painted and its timers have settled, the
// refresh timer, the frame's idle and every control's timer leave the window untouched.
#include "EditorFixture.h"
#include "HeadlessClock.h"

namespace brakmor::test {
namespace {

struct IdleCase {
    const char* name;
    double syncType;
    bool hostPlaying;
};

class EditorIdle : public EditorTest, public ::testing::WithParamInterface<IdleCase> {
protected:
    // What a plug-in view's 100 ms timer does, with the controls' own timers on the way, and
    // the rectangle that the tick left to paint.
    VSTGUI::CRect tick()
    {
        editor->onRefreshTimer();
        editor->getFrame()->idle();
        VSTGUI::HeadlessClock::advance(100);
        const VSTGUI::CRect dirty = window->getInvalidRect();
        window->render();
        return dirty;
    }
};

TEST_P(EditorIdle, SettledTimersPaintNothing)
{
    link->params[kSyncType] = GetParam().syncType;
    link->params[kHostTempo] = 0.06;
    link->params[kHostPlaying] = GetParam().hostPlaying ? 1.0 : 0.0;
    editor->parameterChanged(kSyncType, GetParam().syncType);
    // The processor answers the open with the pattern it plays.
    editor->updatePatternDisplay(pattern(16));
    window->render();
    for (int i = 0; i < 5; ++i)
        tick();
    for (int i = 0; i < 50; ++i) {
        const VSTGUI::CRect dirty = tick();
        ASSERT_TRUE(dirty.isEmpty()) << "tick " << i << " painted " << dirty.left << " " << dirty.top << " "
                                     << dirty.right << " " << dirty.bottom;
    }

    // Something to show still paints at the next tick: a pattern requested and not yet played.
    editor->parameterChanged(kPatternTrigger, 5.0 / 31.0);
    bool painted = false;
    for (int i = 0; i < 3; ++i)
        painted = !tick().isEmpty() || painted;
    EXPECT_TRUE(painted);
}

INSTANTIATE_TEST_SUITE_P(, EditorIdle,
                         ::testing::Values(IdleCase{"Internal", 1.0 / 3.0, false}, IdleCase{"HostStopped", 0.0, false},
                                           IdleCase{"HostPlaying", 0.0, true}, IdleCase{"MidiIn", 2.0 / 3.0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace brakmor::test
