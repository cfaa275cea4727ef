// The editor view in-process under a private X server: zoom and content scale changes ask the
// host for the new size through its frame, and the window follows the host's answer.
#include "CFrame.h"
#include "ModuleRunLoop.h"
#include "VSTGUIEditor.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Steinberg;

namespace {

// An editor with an empty frame: zoom is the view base's business, not the editor's.
class BlankEditor : public Vst::VSTGUIEditor {
public:
    BlankEditor() : VSTGUIEditor(nullptr, nullptr)
    {
        // rect is the unzoomed size every expected number below is derived from: 910 by 610 at
        // zoom 1.5 gives 1365 by 915.
        rect.right = 910;
        rect.bottom = 610;
    }
    bool open(void* parent, const VSTGUI::PlatformType& type) override
    {
        // While a frame exists a second open fails instead of making another frame, so the parent
        // holds at most one child window; childIs relies on that when it asks for exactly one
        // child.
        if (frame)
            return false;
        // The frame starts at the size held in rect, from origin 0,0, unzoomed and unscaled.
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, rect.getWidth(), rect.getHeight()), this);
        // If the frame cannot open in the parent, the reference from new is dropped with forget
        // and frame is cleared, so a later close does nothing and a later open may try again.
        if (!frame->open(parent, type)) {
            frame->forget();
            frame = nullptr;
            return false;
        }
        return true;
    }
    void close() override
    {
        if (!frame)
            return;
        // frame is cleared before f->close(), so once close begins, another close call finds no
        // frame and returns at once instead of closing f a second time.
        VSTGUI::CFrame* f = frame;
        frame = nullptr;
        f->close();
    }
};

// The host's frame and run loop in one object, as some hosts make it.
class HostFrame : public FObject, public IPlugFrame, public Linux::IRunLoop {
public:
    tresult resizeView(IPlugView* view, ViewRect* r) override
    {
        // Each size is recorded before any answer is given, so the tests can read back() for the
        // size a zoom or scale change asked for.
        requests.push_back(*r);
        if (!askSize)
            return view->onSize(r);
        // As some hosts do: the window first, then onSize with what getSize answers.
        ViewRect asked;
        // With askSize set, the requested rect is only recorded: the view is sized to what its own
        // getSize reports, and onSize's result is dropped in favour of kResultOk.
        view->getSize(&asked);
        view->onSize(&asked);
        return kResultOk;
    }
    tresult registerEventHandler(Linux::IEventHandler* h, Linux::FileDescriptor fd) override
    {
        // Handlers are kept in register order; runUntil builds its pollfd list in that same order
        // and pairs entries by index.
        watches.push_back({h, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* h) override
    {
        // Removes every watch registered for h, whatever descriptor each was registered with.
        watches.erase(std::remove_if(watches.begin(), watches.end(), [&](auto& w) { return w.first == h; }),
                      watches.end());
        return kResultOk;
    }
    tresult registerTimer(Linux::ITimerHandler* h, Linux::TimerInterval) override
    {
        // The interval is ignored: each registered timer fires once per runUntil round, whatever
        // it asked for.
        timers.push_back(h);
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* h) override
    {
        timers.erase(std::remove(timers.begin(), timers.end(), h), timers.end());
        return kResultOk;
    }
    // Polls the watched descriptors for a while; timers tick once per round.
    bool runUntil(const std::function<bool()>& done, int ms)
    {
        // The deadline is checked only after done() fails, so a condition that already holds
        // returns true even with ms at 0.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The pollfd list is rebuilt each round, so handlers registered or removed by the
            // previous round's callbacks are picked up.
            std::vector<pollfd> fds;
            for (auto& w : watches)
                fds.push_back({w.second, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            // A callback may unregister watches, so the index is bounded by both the pollfd count
            // and the current watch count.
            for (size_t i = 0; i < fds.size() && i < watches.size(); ++i)
                if (fds[i].revents & POLLIN)
                    watches[i].first->onFDIsSet(fds[i].fd);
            // Iterates over a copy so a timer may unregister itself or others inside onTimer; the
            // find skips any timer already removed earlier in this round.
            for (Linux::ITimerHandler* t : std::vector<Linux::ITimerHandler*>(timers))
                if (std::find(timers.begin(), timers.end(), t) != timers.end())
                    t->onTimer();
        }
        return true;
    }

    // The interface map answers both IPlugFrame and IRunLoop from this one object, so a query on
    // the host's frame also yields the run loop.
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

    bool askSize = false;
    // Every rect passed to resizeView, in call order.
    std::vector<ViewRect> requests;
    // Each registered handler with its descriptor.
    std::vector<std::pair<Linux::IEventHandler*, int>> watches;
    std::vector<Linux::ITimerHandler*> timers;
};

class EditorZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without an X server the test is skipped, not failed, and why() gives the reason.
        auto* server = brakmor::test::XvfbServer::shared();
        if (!server)
            GTEST_SKIP() << "no X server for window tests: " << brakmor::test::XvfbServer::why();
        ::setenv("DISPLAY", server->display().c_str(), 1);
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        // A 2000 by 1300 parent leaves room for the largest size tested, 1820 by 1220.
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 2000, 1300, 0, 0, 0);
        XMapWindow(display, parent);
        // XSync makes sure the parent exists on the server before its ID is handed to the editor.
        XSync(display, False);
        host = new HostFrame;
        editor = new BlankEditor();
        // The host frame, and with it the run loop, is set before attached, so the editor has both
        // from the moment it opens.
        editor->setFrame(host);
        // The parent's X window ID goes in as the pointer value, with the X11 embed platform type
        // string.
        ASSERT_EQ(editor->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultTrue);
    }
    void TearDown() override
    {
        // The frame is detached first, then removed takes the view down, and release drops the
        // test's reference from new.
        if (editor) {
            editor->setFrame(nullptr);
            editor->removed();
            editor->release();
        }
        // The module's run loop is reset first; after that the host must hold no watches or
        // timers, so every registration must have been undone.
        ModuleRunLoop::instance().reset();
        if (host) {
            EXPECT_TRUE(host->watches.empty() && host->timers.empty());
            host->release();
        }
        if (display)
            XCloseDisplay(display);
    }
    // Runs the host loop for up to 3 s until the parent has one child of w by h; each round XSync
    // brings the server's current state and the XQueryTree list is freed.
    bool childIs(int w, int h)
    {
        return host->runUntil(
            [&] {
                XSync(display, False);
                Window r = 0, p = 0, *list = nullptr;
                unsigned n = 0;
                XWindowAttributes a{};
                // n == 1 also fails when an older frame window was left behind beside the new one.
                bool ok = XQueryTree(display, parent, &r, &p, &list, &n) && n == 1 &&
                          XGetWindowAttributes(display, list[0], &a) && a.width == w && a.height == h;
                if (list)
                    XFree(list);
                return ok;
            },
            3000);
    }

    Display* display = nullptr;
    unsigned long parent = 0;
    HostFrame* host = nullptr;
    BlankEditor* editor = nullptr;
};

} // namespace

TEST_F(EditorZoom, ZoomAsksTheHostAndTheWindowFollows)
{
    // At first the window has the unzoomed rect size.
    ASSERT_TRUE(childIs(910, 610));
    ASSERT_TRUE(editor->requestZoom(1.5));
    ASSERT_FALSE(host->requests.empty());
    // 910 * 1.5 = 1365 and 610 * 1.5 = 915.
    EXPECT_EQ(host->requests.back().getWidth(), 1365);
    EXPECT_EQ(host->requests.back().getHeight(), 915);
    EXPECT_TRUE(childIs(1365, 915));
    ViewRect size;
    // The editor's own reported size follows the zoom as well.
    editor->getSize(&size);
    EXPECT_EQ(size.getWidth(), 1365);

    // Zoom applies to the base size, not the current one: 910 * 0.8 = 728 and 610 * 0.8 = 488.
    ASSERT_TRUE(editor->requestZoom(0.8));
    EXPECT_EQ(host->requests.back().getWidth(), 728);
    EXPECT_EQ(host->requests.back().getHeight(), 488);
    EXPECT_TRUE(childIs(728, 488));
}

TEST_F(EditorZoom, ContentScaleDoublesTheWindow)
{
    ASSERT_TRUE(childIs(910, 610));
    // Scale 2 doubles the window to 1820 by 1220 through the same host request.
    EXPECT_EQ(editor->setContentScaleFactor(2.f), kResultTrue);
    EXPECT_EQ(host->requests.back().getWidth(), 1820);
    EXPECT_EQ(host->requests.back().getHeight(), 1220);
    EXPECT_TRUE(childIs(1820, 1220));
    EXPECT_EQ(editor->getFrame()->getViewSize().getWidth(), 910) << "the views keep their own size";
    // A zero scale is refused with kResultFalse.
    EXPECT_EQ(editor->setContentScaleFactor(0.f), kResultFalse);
}

TEST_F(EditorZoom, AHostThatAnswersWithGetSizeGetsTheWindowItAccepted)
{
    // From here resizeView sizes the view by its getSize answer instead of the requested rect.
    host->askSize = true;
    ASSERT_TRUE(childIs(910, 610));
    ASSERT_TRUE(editor->requestZoom(1.5));
    EXPECT_TRUE(childIs(1365, 915));
    // Each scale step goes through the host's getSize answer; after the last step, back at 1, the
    // 1.5 zoom's window must remain.
    for (float scale : {1.25f, 1.5f, 2.f, 1.f})
        EXPECT_EQ(editor->setContentScaleFactor(scale), kResultTrue);
    EXPECT_TRUE(childIs(1365, 915)) << "back at scale 1, the zoom of before";
    // The frame's own zoom survives the scale round trip unchanged.
    EXPECT_EQ(editor->getFrame()->getZoom(), 1.5);
}
