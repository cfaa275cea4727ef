// The module's VST 2 form as a Linux VST 2 host opens its editor: the host's X11 window as
// parent, the editor opcodes, and nothing but the host's idle calls to run the view.
#include "Vst2TestHost.h"
#include "X11TestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

// A shared Xvfb server stands in for the host's display, and the test is skipped when there is
// none. A separate X client creates a 1000 by 700 parent window, as the host would, and inspects
// the windows the plug-in puts into it. The module is loaded with dlopen and entered through
// VSTPluginMain with the test host's callback.
class Vst2Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in opens $DISPLAY, as it would in a host.
        server = brakmor::test::XvfbServer::sharedForPlugins();
        if (!server)
            GTEST_SKIP() << "no X server for window tests: " << brakmor::test::XvfbServer::why();
        client = std::make_unique<brakmor::test::X11TestClient>(server->display());
        ASSERT_TRUE(client->isOpen());
        parent = client->makeWindow(0, 0, 1000, 700);

        // RTLD_LOCAL keeps the module's symbols out of the global namespace, as a host loading
        // several plug-ins would.
        handle = dlopen(BRAKMOR_VST3_MODULE, RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        // The host is reachable through loading() only during the entry call, so callbacks made
        // while the effect is being created can find it.
        Vst2TestHost::loading() = &host;
        host.attach(entry(&Vst2TestHost::callback));
        Vst2TestHost::loading() = nullptr;
        ASSERT_NE(host.effect, nullptr);
        host.start();
    }
    void TearDown() override
    {
        // The effect is closed before dlclose, because closing it runs code inside the module.
        host.close();
        if (handle)
            dlclose(handle);
        client.reset();
    }

    // The host's idle timer, as hosts run it: effEditIdle every 10 ms until done or timeout.
    bool idleUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // done is checked before each idle, so a condition that already holds costs no idle call.
        // After the timeout it returns false, leaving the caller's assertion to report.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    size_t childCount()
    {
        client->sync();
        return client->children(parent).size();
    }
    bool drawn()
    {
        const auto c = client->children(parent);
        // The check needs exactly one child window.
        if (c.size() != 1)
            return false;
        const brakmor::test::Screenshot shot = client->grab(c[0]);
        // A step button's face where the grid starts, not the frame's plain background.
        const VSTGUI::CColor p = shot.at(92, 488);
        // Black counts as an undrawn window, and 227, 227, 227 is the light background colour.
        return shot.width > 0 && p != VSTGUI::CColor(0, 0, 0, 255) && p != VSTGUI::CColor(227, 227, 227, 255);
    }

    brakmor::test::XvfbServer* server = nullptr;
    std::unique_ptr<brakmor::test::X11TestClient> client;
    unsigned long parent = 0;
    void* handle = nullptr;
    Vst2TestHost host;
};

} // namespace

TEST_F(Vst2Editor, OpensInTheHostsWindowRunsOnIdleAndClosesAgainAndAgain)
{
    EXPECT_TRUE(host.effect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    // The rectangle the editor reports is 910 by 610. Its pointer is kept and must stay the same
    // on every later cycle.
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 910);
    EXPECT_EQ(rect->bottom - rect->top, 610);

    // Five cycles of opening, idling until drawn, and closing; each must leave the parent window
    // empty again.
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << "cycle " << cycle;
        ASSERT_TRUE(idleUntil([&] { return childCount() == 1 && drawn(); })) << "cycle " << cycle;
        ERect* again = nullptr;
        host.dispatch(effEditGetRect, 0, 0, &again);
        EXPECT_EQ(again, rect) << "the rectangle the host keeps stays valid";
        EXPECT_EQ(rect->right, 910);
        host.dispatch(effEditClose);
        EXPECT_EQ(childCount(), 0u) << "cycle " << cycle;
        // A host that closes twice, or idles without an editor, finds nothing to trip on.
        host.dispatch(effEditClose);
        host.dispatch(effEditIdle);
    }
    // The last size the plug-in asked the host for matches the editor rectangle.
    ASSERT_FALSE(host.windowSizes.empty());
    EXPECT_EQ(host.windowSizes.back()[0], 910);
    EXPECT_EQ(host.windowSizes.back()[1], 610);
}

TEST_F(Vst2Editor, AutomationFromTheHostReachesTheOpenEditor)
{
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ASSERT_TRUE(idleUntil([&] { return childCount() == 1 && drawn(); }));
    const unsigned long window = client->children(parent)[0];
    int cutOff = -1;
    // The CutOff index is looked up by its name rather than taken as a fixed number.
    for (int32_t i = 0; i < host.effect->numParams && cutOff < 0; ++i)
        if (host.text(effGetParamName, i) == "CutOff")
            cutOff = i;
    ASSERT_GE(cutOff, 0);
    const brakmor::test::Screenshot before = client->grab(window);
    host.effect->setParameter(host.effect, cutOff, 1.0f);
    // The knob is a 64 by 64 pixel square starting at (217, 244). More than 50 of its 4096 pixels
    // differing from the grab taken before counts as moved.
    auto knobMoved = [&] {
        const brakmor::test::Screenshot now = client->grab(window);
        int n = 0;
        for (int y = 244; y < 308; ++y)
            for (int x = 217; x < 281; ++x)
                n += now.at(x, y) != before.at(x, y);
        return n > 50;
    };
    EXPECT_TRUE(idleUntil(knobMoved));
    host.dispatch(effEditClose);
}

TEST_F(Vst2Editor, AHostThatClosesThePlugInWithItsEditorOpenLeavesNoWindow)
{
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ASSERT_TRUE(idleUntil([&] { return childCount() == 1; }));
    host.close();
    // The window is gone as soon as close returns, with no idle call in between.
    EXPECT_EQ(childCount(), 0u);
}

// As Ardour drives it: the editor opened, idled and closed on a GUI thread of its own, which
// also restores presets, while the main thread saves and restores sessions and reads
// parameter texts, and the audio thread plays with automation. The editor keeps drawing.
TEST_F(Vst2Editor, TheEditorOnItsOwnThreadOutlivesSavesRestoresAndAutomationFromOthers)
{
    AEffect* fx = host.effect;
    int32_t cutOff = -1;
    for (int32_t i = 0; i < fx->numParams && cutOff < 0; ++i)
        if (host.text(effGetParamName, i) == "CutOff")
            cutOff = i;
    ASSERT_GE(cutOff, 0);
    std::vector<char> saved;
    {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        saved.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
    }

    std::atomic<bool> opened{false}, stopping{false}, closing{false};
    std::atomic<int> guiRestores{0};
    // The GUI thread idles every 10 ms. Until stopping is set, every fifth round it selects
    // program 0 and restores the chunk saved before the threads start, counting each restore that
    // returns 1.
    std::thread gui([&] {
        opened = host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
        for (int round = 0; !closing; ++round) {
            host.dispatch(effEditIdle);
            if (!stopping && round % 5 == 0) {
                // Each restore gets a fresh copy of the saved bytes.
                std::vector<char> bytes = saved;
                host.dispatch(effSetProgram, 0, 0);
                guiRestores += host.dispatch(effSetChunk, 0, intptr_t(bytes.size()), bytes.data()) == 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        host.dispatch(effEditClose);
    });
    std::thread audio([&] {
        for (int block = 0; !stopping; ++block) {
            // Each block sends a note-on at frame 0 and its note-off at frame 200, with the pitch
            // cycling through 36 to 59. The cutoff steps through 0 to 0.98 in the same blocks.
            host.sendEvents({{0, 0x90, uint8_t(36 + block % 24), 100}, {200, 0x80, uint8_t(36 + block % 24), 0}});
            fx->setParameter(fx, cutOff, float(block % 50) / 50.0f);
            host.process(256);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int mainRestores = 0;
    // The round == 0 condition guarantees at least one pass even if the 1.5 s have already run
    // out. Every fourth round restores the chunk just read.
    for (int round = 0; std::chrono::steady_clock::now() < end || round == 0; ++round) {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        std::vector<char> copy(static_cast<char*>(data), static_cast<char*>(data) + size);
        host.text(effGetParamDisplay, round % fx->numParams);
        (void)fx->getParameter(fx, round % fx->numParams);
        if (round % 4 == 0)
            mainRestores += host.dispatch(effSetChunk, 0, intptr_t(copy.size()), copy.data()) == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Stopping ends the audio thread and the GUI thread's restores, but the GUI thread keeps
    // idling. The audio thread is joined before the checks, so its automation no longer overwrites
    // the cutoff values set below.
    stopping = true;
    audio.join();

    // Afterwards the GUI thread's idle still shows the host's automation.
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    const bool stillDrawn = waitFor([&] { return childCount() == 1 && drawn(); });
    auto knobPixels = [](const brakmor::test::Screenshot& a, const brakmor::test::Screenshot& b) {
        int n = 0;
        for (int y = 244; y < 308; ++y)
            for (int x = 217; x < 281; ++x)
                n += a.at(x, y) != b.at(x, y);
        return n;
    };
    brakmor::test::Screenshot before;
    fx->setParameter(fx, cutOff, 0.0f);
    // Cutoff goes to 0 first. The check waits until two grabs taken 100 ms apart match, so the
    // knob has settled, and only then is cutoff set to 1.0 and the knob expected to move.
    const bool settled = stillDrawn && waitFor([&] {
                             const brakmor::test::Screenshot a = client->grab(client->children(parent)[0]);
                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                             before = client->grab(client->children(parent)[0]);
                             return knobPixels(a, before) == 0;
                         });
    fx->setParameter(fx, cutOff, 1.0f);
    const bool knobMoved = settled &&
                           waitFor([&] { return knobPixels(client->grab(client->children(parent)[0]), before) > 50; });
    // Only now does the GUI thread leave its loop and close the editor itself. All results are
    // kept in variables and checked after the join.
    closing = true;
    gui.join();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(stillDrawn);
    EXPECT_TRUE(knobMoved);
    EXPECT_GT(guiRestores.load(), 0);
    EXPECT_GT(mainRestores, 0);
    EXPECT_EQ(childCount(), 0u);
}
