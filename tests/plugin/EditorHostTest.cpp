// A host of our own for the editor view: loads the built module with dlopen, gives the view a
// parent X11 window on a private X server, an IPlugFrame and an IRunLoop that polls the
// plug-in's descriptors and ticks its timers, and drives the view only through vtable slots.
#include "ControllerState.h"
#include "IBStreamer.h"
#include "MemoryStream.h"
#include "ProcessorStateStream.h"
#include "PutImageRecorder.h"
#include "RawHostObjects.h"
#include "RawModule.h"
#include "ScopedEnv.h"
#include "StandInDialog.h"
#include "TempFolder.h"
#include "Vst2TestHost.h"
#include "X11TestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace brakmor::test::raw;

struct ViewRect {
    int32_t left, top, right, bottom;
};

// IPlugView slots.
enum {
    kIsPlatformTypeSupported = 3,
    kAttached,
    kRemoved,
    kOnWheel,
    kOnKeyDown,
    kOnKeyUp,
    kGetSize,
    kOnSize,
    kOnFocus,
    kSetFrame,
    kCanResize,
    kCheckSizeConstraint
};

// The host's run loop: descriptors polled, timers ticked by the clock, all on this thread.
// As in hosts that share one loop among their plug-in windows, it ignores reference counts and
// dies with the host's last window (die()); a call that reaches it afterwards is counted.
struct RunLoop {
    void** vtable;
    struct Watch {
        void* handler;
        int fd;
    };
    struct Timer {
        void* handler;
        uint64_t ms;
        std::chrono::steady_clock::time_point due;
        int ticks = 0;
    };
    std::vector<Watch> watches;
    std::vector<Timer> timers;
    int registrations = 0;

    static tresult qi(void* self, const void* iid, void** obj)
    {
        if (same(iid, kFUnknown) || same(iid, kRunLoop)) {
            *obj = self;
            return kOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32_t addRef(void*) { return 1; }
    static uint32_t rel(void*) { return 1; }
    static tresult registerEventHandler(void* self, void* handler, int fd)
    {
        auto* me = static_cast<RunLoop*>(self);
        me->watches.push_back({handler, fd});
        ++me->registrations;
        return kOk;
    }
    static tresult unregisterEventHandler(void* self, void* handler)
    {
        auto& w = static_cast<RunLoop*>(self)->watches;
        auto it = std::find_if(w.begin(), w.end(), [&](const Watch& x) { return x.handler == handler; });
        if (it == w.end())
            return kFalse;
        w.erase(it);
        return kOk;
    }
    static tresult registerTimer(void* self, void* handler, uint64_t ms)
    {
        auto* me = static_cast<RunLoop*>(self);
        me->timers.push_back({handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
        ++me->registrations;
        return kOk;
    }
    static tresult unregisterTimer(void* self, void* handler)
    {
        auto& t = static_cast<RunLoop*>(self)->timers;
        auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.handler == handler; });
        if (it == t.end())
            return kFalse;
        t.erase(it);
        return kOk;
    }
    void* table[7] = {(void*)&qi,
                      (void*)&addRef,
                      (void*)&rel,
                      (void*)&registerEventHandler,
                      (void*)&unregisterEventHandler,
                      (void*)&registerTimer,
                      (void*)&unregisterTimer};
    RunLoop() { vtable = table; }

    // After death every slot only counts the call (the memory stays, so the count is exact).
    static inline int deadCalls = 0;
    static tresult deadQi(void*, const void*, void** obj)
    {
        ++deadCalls;
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32_t deadRef(void*) { return uint32_t(++deadCalls); }
    static tresult deadRegister(void*, void*, uint64_t)
    {
        ++deadCalls;
        return kFalse;
    }
    static tresult deadUnregister(void*, void*)
    {
        ++deadCalls;
        return kFalse;
    }
    void* deadTable[7] = {(void*)&deadQi,         (void*)&deadRef,      (void*)&deadRef,       (void*)&deadRegister,
                          (void*)&deadUnregister, (void*)&deadRegister, (void*)&deadUnregister};
    void die()
    {
        watches.clear();
        timers.clear();
        vtable = deadTable;
    }

    bool isRegistered(void* handler, bool timer) const
    {
        return timer
                   ? std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; })
                   : std::any_of(watches.begin(), watches.end(), [&](const Watch& w) { return w.handler == handler; });
    }

    // One round: wait up to 10 ms for a descriptor, then call what is ready.
    void runOnce()
    {
        std::vector<pollfd> fds;
        std::vector<void*> handlers;
        for (const Watch& w : watches) {
            fds.push_back({w.fd, POLLIN, 0});
            handlers.push_back(w.handler);
        }
        ::poll(fds.data(), fds.size(), 10);
        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) && isRegistered(handlers[i], false))
                call<void, int>(handlers[i], 3, fds[i].fd); // onFDIsSet
        const auto now = std::chrono::steady_clock::now();
        std::vector<void*> due;
        for (Timer& t : timers)
            if (t.due <= now) {
                t.due = now + std::chrono::milliseconds(t.ms);
                ++t.ticks;
                due.push_back(t.handler);
            }
        for (void* h : due)
            if (isRegistered(h, true))
                call<void>(h, 3); // onTimer
    }
    bool runUntil(const std::function<bool()>& done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            runOnce();
        }
        return true;
    }
};

// The host's frame around the view: it answers IRunLoop and resizes the parent window.
struct PlugFrame {
    void** vtable;
    RunLoop* loop = nullptr; // null: a host without a run loop
    Display* display = nullptr;
    unsigned long parent = 0;
    std::vector<ViewRect> requests;
    bool growsLater = false; // a host that sizes its window only after the view has painted

    static tresult qi(void* self, const void* iid, void** obj)
    {
        auto* me = static_cast<PlugFrame*>(self);
        if (same(iid, kFUnknown) || same(iid, kPlugFrame)) {
            *obj = self;
            return kOk;
        }
        if (same(iid, kRunLoop) && me->loop) {
            *obj = me->loop;
            return kOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32_t addRef(void*) { return 1; }
    static uint32_t rel(void*) { return 1; }
    static tresult resizeView(void* self, void* view, ViewRect* r)
    {
        auto* me = static_cast<PlugFrame*>(self);
        me->requests.push_back(*r);
        if (!me->growsLater) {
            XResizeWindow(me->display, me->parent, unsigned(r->right - r->left), unsigned(r->bottom - r->top));
            XFlush(me->display);
        }
        return call<tresult, ViewRect*>(view, kOnSize, r);
    }
    void* table[4] = {(void*)&qi, (void*)&addRef, (void*)&rel, (void*)&resizeView};
    PlugFrame() { vtable = table; }
};

class EditorHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in opens $DISPLAY, as it would in a host.
        server = brakmor::test::XvfbServer::sharedForPlugins();
        if (!server)
            GTEST_SKIP() << "no X server for window tests: " << brakmor::test::XvfbServer::why();
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0x303030);
        XMapWindow(display, parent);
        XSync(display, False);
        frame.display = display;
        frame.parent = parent;

        RunLoop::deadCalls = 0;
        ASSERT_NO_FATAL_FAILURE(module.load(BRAKMOR_VST3_MODULE));
        factory = module.factory;
        controller = module.create(kControllerCid, kEditController);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ((call<tresult, void*>(controller, 3, nullptr)), kOk); // initialize
    }
    void TearDown() override
    {
        if (controller) {
            call<tresult>(controller, 4); // terminate
            call<uint32_t>(controller, 2);
        }
        module.unload();
        // The host's last window is gone with the test.
        loop.die();
        EXPECT_EQ(RunLoop::deadCalls, 0) << "a run loop was used after it died";
        if (display)
            XCloseDisplay(display);
    }

    void* createView(const char* name) { return call<void*, const char*>(controller, 17, name); }
    std::vector<unsigned long> children() { return childrenOf(parent); }
    std::vector<unsigned long> childrenOf(unsigned long window)
    {
        XSync(display, False);
        Window rootReturn = 0, parentReturn = 0, *list = nullptr;
        unsigned count = 0;
        std::vector<unsigned long> result;
        if (XQueryTree(display, window, &rootReturn, &parentReturn, &list, &count)) {
            result.assign(list, list + count);
            XFree(list);
        }
        return result;
    }
    bool childSize(int& w, int& h)
    {
        auto c = children();
        XWindowAttributes a{};
        if (c.size() != 1 || !XGetWindowAttributes(display, c[0], &a))
            return false;
        w = a.width;
        h = a.height;
        return true;
    }
    uint32_t pixel(int x, int y) { return pixelIn(parent, x, y); }
    uint32_t pixelIn(unsigned long window, int x, int y)
    {
        const auto c = childrenOf(window);
        // The editor's map request may still wait on the server behind this read, and reading a
        // window not yet shown is an X error, which ends the process.
        XWindowAttributes a{};
        if (c.size() != 1 || !XGetWindowAttributes(display, c[0], &a) || a.map_state != IsViewable)
            return 0;
        XImage* image = XGetImage(display, c[0], x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        uint32_t p = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return p;
    }
    // Opens a view in the parent window with the host's frame; null on failure.
    void* openView() { return openViewIn(frame); }
    void* openViewIn(PlugFrame& hostFrame)
    {
        void* view = createView("editor");
        if (!view)
            return nullptr;
        call<tresult, void*>(view, kSetFrame, &hostFrame);
        if (call<tresult, void*, const char*>(view, kAttached, reinterpret_cast<void*>(parent), "X11EmbedWindowID") !=
            kOk) {
            call<tresult, void*>(view, kSetFrame, nullptr);
            call<uint32_t>(view, 2);
            return nullptr;
        }
        return view;
    }
    void closeView(void* view)
    {
        call<tresult, void*>(view, kSetFrame, nullptr);
        EXPECT_EQ(call<tresult>(view, kRemoved), kOk);
        EXPECT_EQ(call<uint32_t>(view, 2), 0u) << "the host's reference was the last";
    }

    // A click of the left button at a point of the editor's window, as the X server sends it.
    void click(int x, int y)
    {
        auto c = children();
        ASSERT_EQ(c.size(), 1u);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.display = display;
            e.xbutton.window = c[0];
            e.xbutton.root = DefaultRootWindow(display);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.button = Button1;
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.same_screen = True;
            XSendEvent(display, c[0], False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        }
        XFlush(display);
    }
    // The editor has drawn its main view: a step button's face where the grid starts.
    bool mainViewDrawn()
    {
        const uint32_t p = pixel(92, 488);
        return p != 0 && p != 0xE3E3E3;
    }

    // The processor's whole state, read back through its own reader; empty when refused.
    std::vector<StoredPattern> processorPatterns(void* processor)
    {
        auto stream = Steinberg::owned(new Steinberg::MemoryStream);
        if (call<tresult, void*>(processor, 13, static_cast<Steinberg::IBStream*>(stream.get())) != kOk) // getState
            return {};
        stream->seek(0, Steinberg::IBStream::kIBSeekSet);
        auto state = readComponentState(stream.get());
        return state && !state->legacy ? state->current.patterns : std::vector<StoredPattern>{};
    }
    // A parameter as the processor stores it; NaN when the state was refused or lacks it.
    double storedParameter(void* processor, uint32_t id)
    {
        auto stream = Steinberg::owned(new Steinberg::MemoryStream);
        if (call<tresult, void*>(processor, 13, static_cast<Steinberg::IBStream*>(stream.get())) != kOk)
            return std::nan("");
        stream->seek(0, Steinberg::IBStream::kIBSeekSet);
        const auto state = readComponentState(stream.get());
        if (!state || state->legacy)
            return std::nan("");
        for (const ParameterValue& p : state->current.parameters)
            if (p.id == id)
                return p.value;
        return std::nan("");
    }
    // Processor and controller connected both ways, as a host connects them.
    void* connectedProcessor()
    {
        void* processor = module.create(kProcessorCid, kComponent);
        if (!processor || call<tresult, void*>(processor, 3, nullptr) != kOk)
            return nullptr;
        void* a = query(processor, kConnectionPoint);
        void* b = query(controller, kConnectionPoint);
        if (!a || !b)
            return nullptr;
        call<tresult, void*>(a, 3, b); // connect
        call<tresult, void*>(b, 3, a);
        connections = {a, b};
        return processor;
    }
    void disconnect(void* processor)
    {
        auto [a, b] = connections;
        call<tresult, void*>(a, 4, b);
        call<tresult, void*>(b, 4, a);
        release(a);
        release(b);
        call<tresult>(processor, 4); // terminate
        EXPECT_EQ(call<uint32_t>(processor, 2), 0u);
    }

    // A VST3 instance with its editor on the frame's loop and a VST 2 instance of the same
    // loaded module with its editor in a window of its own, the VST 2 one made first or last.
    void runBothForms(bool vst2First);

    std::pair<void*, void*> connections{};
    brakmor::test::XvfbServer* server = nullptr;
    Display* display = nullptr;
    unsigned long parent = 0;
    RunLoop loop;
    PlugFrame frame;
    LoadedModule module;
    void* factory = nullptr;
    void* controller = nullptr;
};

} // namespace

TEST_F(EditorHost, ViewAttachesRunsOnTheHostLoopResizesAndUnregistersEverything)
{
    frame.loop = &loop;
    EXPECT_EQ(createView("settings"), nullptr);
    void* view = createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(call<tresult>(view, kIsPlatformTypeSupported, "X11EmbedWindowID"), kOk);
    EXPECT_EQ(call<tresult>(view, kIsPlatformTypeSupported, "HWND"), kFalse);
    ViewRect size{};
    ASSERT_EQ(call<tresult>(view, kGetSize, &size), kOk);
    EXPECT_EQ(size.right - size.left, 910);
    EXPECT_EQ(size.bottom - size.top, 610);
    EXPECT_EQ(call<tresult>(view, kCanResize), kFalse);
    // Nothing is registered before the host has given a run loop.
    EXPECT_TRUE(loop.watches.empty() && loop.timers.empty());

    ASSERT_EQ(call<tresult>(view, kSetFrame, &frame), kOk);
    ASSERT_EQ(call<tresult>(view, kAttached, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kOk);
    ASSERT_EQ(loop.watches.size(), 2u) << "the X connection and its wake-up run through the host's loop";
    // The 100 ms refresh, and the pattern selector's blink.
    auto refresh = [&]() -> const RunLoop::Timer* {
        for (const auto& t : loop.timers)
            if (t.ms == 100u)
                return &t;
        return nullptr;
    };
    ASSERT_NE(refresh(), nullptr) << "the 100 ms refresh";
    ASSERT_FALSE(frame.requests.empty());
    EXPECT_EQ(frame.requests.back().right, 910);

    int w = 0, h = 0;
    ASSERT_TRUE(loop.runUntil([&] { return childSize(w, h) && w == 910 && h == 610; }, 3000));
    // The editor draws its main view: a step button's face where the grid starts.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            const uint32_t p = pixel(92, 488);
            return p != 0 && p != 0xE3E3E3;
        },
        3000));
    ASSERT_TRUE(loop.runUntil([&] { return refresh() && refresh()->ticks >= 3; }, 3000));

    // The host resizes (a zoom change comes back to the view this way).
    ViewRect smaller{0, 0, 728, 488};
    ASSERT_EQ(call<tresult>(view, kOnSize, &smaller), kOk);
    ASSERT_TRUE(loop.runUntil([&] { return childSize(w, h) && w == 728 && h == 488; }, 3000));
    ASSERT_EQ(call<tresult>(view, kGetSize, &size), kOk);
    EXPECT_EQ(size.right, 728);

    closeView(view);
    EXPECT_TRUE(loop.watches.empty()) << "event handler left registered";
    EXPECT_TRUE(loop.timers.empty()) << "timer left registered";
    EXPECT_TRUE(children().empty());
}

// Counted at the X server, every picture the plug-in puts into its window: an open and a
// reopen at each view size paint the whole view once, whether the host sizes its window
// before the view paints or after (then the strips it uncovers are exposed later); none of
// the view is left unpainted, its far corners included.
TEST_F(EditorHost, EveryViewSizeOpensAndReopensWithOneWholePaint)
{
    brakmor::test::PutImageRecorder pictures(server->display());
    ASSERT_TRUE(pictures.isRecording()) << "no RECORD extension on the test's X server";
    frame.loop = &loop;
    struct Size {
        double setting;
        int width, height;
    };
    for (const Size& size :
         {Size{0.0, 910, 610}, Size{1.0 / 3.0, 1365, 915}, Size{2.0 / 3.0, 1820, 1220}, Size{1.0, 728, 488}}) {
        for (bool growsLater : {false, true}) {
            for (const char* when : {"open", "reopen"}) {
                SCOPED_TRACE(std::to_string(size.width) + (growsLater ? " grown later, " : ", ") + when);
                // The view size, as the host restores it with the controller's own state.
                const double hidden[3] = {size.setting, 0.0, 0.0};
                auto stream = Steinberg::owned(new Steinberg::MemoryStream);
                Steinberg::IBStreamer out(stream.get(), Steinberg::kLittleEndian);
                ASSERT_TRUE(writeControllerState(out, hidden, 3));
                stream->seek(0, Steinberg::IBStream::kIBSeekSet);
                ASSERT_EQ((call<tresult, void*>(controller, 6, static_cast<Steinberg::IBStream*>(stream.get()))), kOk);
                XResizeWindow(display, parent, 1000, 700);
                XSync(display, False);
                frame.growsLater = growsLater;
                pictures.clear();

                void* view = openView();
                ASSERT_NE(view, nullptr);
                int w = 0, h = 0;
                ASSERT_TRUE(
                    loop.runUntil([&] { return childSize(w, h) && w == size.width && h == size.height; }, 3000));
                const double zoom = size.width / 910.0;
                // What the window shows where nothing was painted: black, or the host's grey.
                auto painted = [&](int x, int y) {
                    const uint32_t p = pixel(x, y);
                    return p != 0 && p != 0x303030;
                };
                // The pattern selector's first tab, inside the host's window whatever its size.
                const int tabX = int(44 * zoom), tabY = int(124 * zoom);
                ASSERT_TRUE(loop.runUntil([&] { return painted(tabX, tabY) && pixel(tabX, tabY) != 0xE3E3E3; }, 3000));
                if (growsLater) {
                    XResizeWindow(display, parent, unsigned(size.width), unsigned(size.height));
                    XSync(display, False);
                }
                loop.runUntil([] { return false; }, 300); // any exposure still on its way
                EXPECT_EQ(pictures.wholePictures(children()[0], size.width, size.height), 1);
                // The view's far corners: in the strips that a host's window uncovers when it grows
                // after the view has painted.
                const int right = size.width - 3, bottom = size.height - 3;
                for (const auto& [x, y] : {std::pair{right, 3}, std::pair{3, bottom}, std::pair{right, bottom}})
                    EXPECT_TRUE(loop.runUntil([&] { return painted(x, y); }, 1000)) << x << "," << y << " unpainted";
                closeView(view);
                ASSERT_TRUE(loop.runUntil([&] { return children().empty(); }, 3000));
            }
        }
    }
}

TEST_F(EditorHost, WithoutARunLoopTheViewDoesNotAttach)
{
    frame.loop = nullptr;
    void* view = createView("editor");
    ASSERT_NE(view, nullptr);
    call<tresult, void*>(view, kSetFrame, &frame);
    EXPECT_EQ(call<tresult>(view, kAttached, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kFalse);
    EXPECT_TRUE(children().empty());
    call<tresult, void*>(view, kSetFrame, nullptr);
    EXPECT_EQ(call<uint32_t>(view, 2), 0u);
}

TEST_F(EditorHost, FiftyOpenAndCloseCyclesLeaveNothingBehind)
{
    frame.loop = &loop;
    for (int i = 0; i < 50; ++i) {
        void* view = openView();
        ASSERT_NE(view, nullptr) << "cycle " << i;
        ASSERT_TRUE(loop.runUntil([&] { return children().size() == 1; }, 3000));
        loop.runOnce();
        closeView(view);
        ASSERT_TRUE(loop.watches.empty() && loop.timers.empty()) << "cycle " << i;
    }
    EXPECT_TRUE(children().empty());
}

TEST_F(EditorHost, TheProcessorsTimerRunsOnTheFramesLoopOnlyWhileTheFrameIsSet)
{
    frame.loop = &loop;
    void* processor = module.create(kProcessorCid, kComponent);
    ASSERT_NE(processor, nullptr);
    ASSERT_EQ((call<tresult, void*>(processor, 3, nullptr)), kOk); // initialize, no run loop in the context
    EXPECT_TRUE(loop.timers.empty()) << "nothing ticks before the host has given a run loop";

    auto periods = [&] {
        std::vector<uint64_t> p;
        for (const auto& t : loop.timers)
            p.push_back(t.ms);
        return p;
    };
    for (int round = 0; round < 2; ++round) {
        void* view = openView();
        ASSERT_NE(view, nullptr);
        // The processor's poll, the editor's refresh and the pattern selector's blink share the loop.
        const std::vector<uint64_t> shared = periods();
        EXPECT_NE(std::find(shared.begin(), shared.end(), 10u), shared.end()) << "round " << round;
        EXPECT_NE(std::find(shared.begin(), shared.end(), 100u), shared.end());
        ASSERT_TRUE(loop.runUntil(
            [&] {
                return std::all_of(loop.timers.begin(), loop.timers.end(),
                                   [](const RunLoop::Timer& t) { return t.ticks >= 2; });
            },
            3000));
        closeView(view);
        // The frame is gone: so is everything on its loop; the processor's poll waits for the next.
        EXPECT_TRUE(loop.timers.empty()) << "round " << round;
        EXPECT_TRUE(loop.watches.empty());
    }

    call<tresult>(processor, 4); // terminate
    EXPECT_EQ(call<uint32_t>(processor, 2), 0u);
    EXPECT_TRUE(loop.timers.empty());
}

// As Ardour runs a VST 2 and a VST3 instance of the module in one process: each form's timers
// and descriptors run on its own host's loop only, whichever host offered a loop first.
void EditorHost::runBothForms(bool vst2First)
{
    frame.loop = &loop;
    void* vst2Module = dlopen(BRAKMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(vst2Module, nullptr) << dlerror();
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(vst2Module, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    // Over the VST3 window's lower right, clear of the pixels probed there.
    const unsigned long vst2Parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 400, 920, 620, 0, 0,
                                                         0x303030);
    XMapWindow(display, vst2Parent);
    XSync(display, False);
    Vst2TestHost vst2;
    void* processor = nullptr;
    void* view = nullptr;
    // Everything goes, also after a failed assertion, before the fixture unloads the module.
    struct AtExit {
        std::function<void()> run;
        ~AtExit() { run(); }
    } atExit{[&] {
        if (vst2.effect) {
            vst2.dispatch(effEditClose);
            vst2.close();
        }
        if (view)
            closeView(view);
        if (processor)
            disconnect(processor);
        EXPECT_TRUE(loop.timers.empty() && loop.watches.empty()) << "left registered on the frame's loop";
        XDestroyWindow(display, vst2Parent);
        dlclose(vst2Module);
    }};

    auto drawnIn = [&](unsigned long window) {
        const uint32_t p = pixelIn(window, 92, 488);
        return p != 0 && p != 0xE3E3E3;
    };
    // The VST 2 host runs its editor with nothing but idle calls.
    auto idleUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            vst2.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    auto openVst2 = [&] {
        Vst2TestHost::loading() = &vst2;
        vst2.attach(entry(&Vst2TestHost::callback));
        Vst2TestHost::loading() = nullptr;
        ASSERT_NE(vst2.effect, nullptr);
        vst2.start();
        ASSERT_EQ(vst2.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(vst2Parent)), 1);
        ASSERT_TRUE(idleUntil([&] { return drawnIn(vst2Parent); })) << "the VST 2 editor draws on idle alone";
    };
    auto openVst3 = [&] {
        processor = connectedProcessor();
        ASSERT_NE(processor, nullptr);
        view = openView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(loop.runUntil([&] { return drawnIn(parent); }, 3000)) << "the VST3 editor draws on its loop";
    };
    auto onFramesLoop = [&](uint64_t ms) {
        return std::count_if(loop.timers.begin(), loop.timers.end(),
                             [&](const RunLoop::Timer& t) { return t.ms == ms; });
    };

    if (vst2First) {
        ASSERT_NO_FATAL_FAILURE(openVst2());
        ASSERT_NO_FATAL_FAILURE(openVst3());
    } else {
        ASSERT_NO_FATAL_FAILURE(openVst3());
        ASSERT_NO_FATAL_FAILURE(openVst2());
    }
    // The VST3 processor's poll and the VST3 editor's refresh, not the VST 2 ones; the VST3
    // editor's own display connection and its wake-up.
    EXPECT_EQ(onFramesLoop(10), 1) << "the processors' 10 ms polls";
    EXPECT_EQ(onFramesLoop(100), 1) << "the editors' 100 ms refreshes";
    EXPECT_EQ(loop.watches.size(), 2u);

    // Each editor keeps running on its own loop: the VST3 one's timers tick, and the host's
    // automation moves the VST 2 editor's knob on idle calls alone.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            return std::all_of(loop.timers.begin(), loop.timers.end(),
                               [](const RunLoop::Timer& t) { return t.ticks >= 2; });
        },
        3000));
    int cutOff = -1;
    for (int32_t i = 0; i < vst2.effect->numParams && cutOff < 0; ++i)
        if (vst2.text(effGetParamName, i) == "CutOff")
            cutOff = i;
    ASSERT_GE(cutOff, 0);
    auto knob = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 244; y < 308; y += 2)
            for (int x = 217; x < 281; x += 2)
                pixels.push_back(pixelIn(vst2Parent, x, y));
        return pixels;
    };
    vst2.effect->setParameter(vst2.effect, cutOff, 0.0f);
    std::vector<uint32_t> before = knob();
    ASSERT_TRUE(idleUntil([&] {
        std::vector<uint32_t> now = knob();
        const bool settled = now == before;
        before = std::move(now);
        return settled;
    }));
    vst2.effect->setParameter(vst2.effect, cutOff, 1.0f);
    EXPECT_TRUE(idleUntil([&] {
        const std::vector<uint32_t> now = knob();
        return std::inner_product(now.begin(), now.end(), before.begin(), 0, std::plus<>(), std::not_equal_to<>()) > 20;
    })) << "the VST 2 editor's knob did not follow the host on idle calls";
}

TEST_F(EditorHost, WithAVst2InstanceMadeFirstEachFormRunsOnItsOwnHostsLoop)
{
    runBothForms(true);
}

TEST_F(EditorHost, WithAVst2InstanceMadeLastEachFormRunsOnItsOwnHostsLoop)
{
    runBothForms(false);
}

// Removal gives the frame's loop up; a host that attaches the same view again with the frame
// still set gets it used again.
TEST_F(EditorHost, AViewAttachedAgainWithItsFrameStillSetRunsOnThatFramesLoop)
{
    frame.loop = &loop;
    void* view = createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(call<tresult>(view, kSetFrame, &frame), kOk);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(call<tresult>(view, kAttached, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kOk) << round;
        EXPECT_FALSE(loop.timers.empty() || loop.watches.empty());
        ASSERT_TRUE(loop.runUntil(
            [&] {
                const uint32_t p = pixel(92, 488);
                return p != 0 && p != 0xE3E3E3;
            },
            3000));
        EXPECT_EQ(call<tresult>(view, kRemoved), kOk);
        EXPECT_TRUE(loop.timers.empty() && loop.watches.empty()) << round;
    }
    call<tresult, void*>(view, kSetFrame, nullptr);
    EXPECT_EQ(call<uint32_t>(view, 2), 0u);
}

// A run loop in the host context serves the instance from initialize to terminate, with the
// editor closed too; an editor opened meanwhile runs on it as well.
TEST_F(EditorHost, TheHostContextsRunLoopServesTheInstanceUntilTerminate)
{
    RunLoop contextLoop; // answers FUnknown: the host context itself
    void* processor = module.create(kProcessorCid, kComponent);
    ASSERT_NE(processor, nullptr);
    ASSERT_EQ((call<tresult, void*>(processor, 3, &contextLoop)), kOk); // initialize
    ASSERT_EQ(contextLoop.timers.size(), 1u);
    EXPECT_EQ(contextLoop.timers[0].ms, 10u);
    ASSERT_TRUE(contextLoop.runUntil([&] { return contextLoop.timers[0].ticks >= 2; }, 3000));

    frame.loop = &loop;
    void* view = openView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(contextLoop.runUntil(
        [&] {
            const uint32_t p = pixel(92, 488);
            return p != 0 && p != 0xE3E3E3;
        },
        3000));
    closeView(view);
    ASSERT_EQ(contextLoop.timers.size(), 1u) << "the processor's poll stays with the editor closed";
    EXPECT_TRUE(contextLoop.watches.empty());

    call<tresult>(processor, 4); // terminate
    EXPECT_TRUE(contextLoop.timers.empty());
    EXPECT_EQ(call<uint32_t>(processor, 2), 0u);
    contextLoop.die();
}

// A host whose one run loop lives only while some plug-in window exists: show the editor, hide
// it, remove everything, add the plug-in again and show it again. The first loop is dead by then.
TEST_F(EditorHost, ARunLoopThatDiedWithTheHostsLastWindowIsNeverUsedAgain)
{
    std::vector<std::unique_ptr<RunLoop>> loops; // kept after death: a late call is counted, not a crash
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        loops.push_back(std::make_unique<RunLoop>());
        RunLoop& hostLoop = *loops.back();
        PlugFrame window;
        window.display = display;
        window.parent = parent;
        window.loop = &hostLoop;

        if (!controller) {
            controller = module.create(kControllerCid, kEditController);
            ASSERT_NE(controller, nullptr);
            ASSERT_EQ((call<tresult, void*>(controller, 3, nullptr)), kOk);
        }
        void* processor = connectedProcessor();
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(RunLoop::deadCalls, 0) << "the new processor's poll went to the dead loop";
        EXPECT_TRUE(hostLoop.timers.empty()) << "nothing before the window";

        void* view = openViewIn(window);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(hostLoop.runUntil(
            [&] {
                const uint32_t p = pixel(92, 488);
                return p != 0 && p != 0xE3E3E3;
            },
            3000));
        const RunLoop::Timer* poll = nullptr;
        for (const auto& t : hostLoop.timers)
            if (t.ms == 10u)
                poll = &t;
        ASSERT_NE(poll, nullptr) << "the processor's poll runs on the window's loop";
        ASSERT_TRUE(hostLoop.runUntil([&] { return poll->ticks >= 2; }, 3000));
        closeView(view);

        // Every plug-in removed: the host's last window and its loop go.
        disconnect(processor);
        call<tresult>(controller, 4);
        EXPECT_EQ(call<uint32_t>(controller, 2), 0u);
        controller = nullptr;
        EXPECT_TRUE(hostLoop.timers.empty() && hostLoop.watches.empty()) << "left on the loop";
        hostLoop.die();
        EXPECT_EQ(RunLoop::deadCalls, 0);
    }
}

// Carla and Qtractor hand out a run loop only with the editor's frame: with the editor closed
// the processor's timer stands still. A pattern-trigger note played then never reached the
// host; once the host has chosen another pattern, opening the editor must not bring the
// note's pattern back as an edit.
TEST_F(EditorHost, ATriggerNotePlayedWhileTheEditorWasClosedNeverComesBackAsAnEdit)
{
    frame.loop = &loop;
    ComponentHandler host;
    ASSERT_EQ((call<tresult, void*>(controller, 16, &host)), kOk); // setComponentHandler
    void* processor = connectedProcessor();
    ASSERT_NE(processor, nullptr);
    void* audio = query(processor, kAudioProcessor);
    ASSERT_NE(audio, nullptr);
    unsigned char setup[24] = {};
    put<int32_t>(setup, 8, 256);
    put<double>(setup, 16, 48000.0);
    ASSERT_EQ((call<tresult, void*>(audio, 7, setup)), kOk);    // setupProcessing
    ASSERT_EQ((call<tresult, uint8_t>(processor, 11, 1)), kOk); // setActive

    // The host's blocks: stopped transport, the controller's new edits applied as parameter
    // changes, as hosts apply them, and a note or a change of the host's own.
    size_t applied = 0;
    auto block = [&](int16_t triggerNote = -1, double ownPattern = -1.0) {
        RawBlock b(256);
        for (; applied < host.edits.size(); ++applied)
            if (host.edits[applied].what == 'p')
                b.inChanges.set(host.edits[applied].id, host.edits[applied].value);
        if (ownPattern >= 0.0)
            b.inChanges.set(14, ownPattern);
        if (triggerNote >= 0) {
            b.inEvents.note(0, triggerNote, 0.8f, 0);
            b.inEvents.note(1, triggerNote, 0.0f, 10);
        }
        ASSERT_EQ((call<tresult, void*>(audio, 9, b.data)), kOk);
    };
    auto triggerEdits = [&] {
        std::vector<double> values;
        for (const auto& e : host.edits)
            if (e.what == 'p' && e.id == 14)
                values.push_back(std::round(e.value * 31.0));
        return values;
    };
    auto soundsPattern = [&] { return std::lround(storedParameter(processor, 14) * 31.0); };
    auto poll = [&]() -> const RunLoop::Timer* {
        for (const auto& t : loop.timers)
            if (t.ms == 10u)
                return &t;
        return nullptr;
    };
    auto openAndSettle = [&] {
        void* view = openView();
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(loop.runUntil([&] { return poll() && poll()->ticks >= 3; }, 3000));
        return view;
    };

    // With the editor open a note's pattern reaches the host as an edit and comes back.
    void* view = openAndSettle();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(block(2));
    ASSERT_TRUE(loop.runUntil([&] { return !triggerEdits().empty(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(block());
    EXPECT_EQ(soundsPattern(), 2);
    closeView(view);
    ASSERT_EQ(poll(), nullptr) << "the processor's timer stands still with the frame gone";

    // Closed: the note goes nowhere, then the host's automation chooses pattern 6.
    ASSERT_NO_FATAL_FAILURE(block(3));
    ASSERT_NO_FATAL_FAILURE(block(-1, 5.0 / 31));
    call<tresult, uint32_t, double>(controller, 15, 14u, 5.0 / 31); // the host tells the controller
    ASSERT_EQ(soundsPattern(), 5);

    view = openAndSettle();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(block());
    EXPECT_EQ(triggerEdits(), std::vector<double>{2.0}) << "the closed editor's note came back";
    EXPECT_EQ(soundsPattern(), 5) << "the sound's pattern moved";
    EXPECT_NEAR((call<double, uint32_t>(controller, 14, 14u)), 5.0 / 31, 1e-6);

    // Open again, a note is an edit again.
    ASSERT_NO_FATAL_FAILURE(block(7));
    ASSERT_TRUE(loop.runUntil([&] { return triggerEdits().size() == 2; }, 3000));
    ASSERT_NO_FATAL_FAILURE(block());
    EXPECT_EQ(triggerEdits().back(), 7.0);
    EXPECT_EQ(soundsPattern(), 7);

    closeView(view);
    call<tresult, uint8_t>(processor, 11, 0);
    release(audio);
    disconnect(processor);
    call<tresult, void*>(controller, 16, nullptr);
}

// The whole road through a real window: X input reaches the editor's step button, the edit
// reaches the processor's pattern, and a host's parameter change reaches the knob's pixels.
TEST_F(EditorHost, AClickInTheWindowEditsTheProcessorsPatternAndAHostChangeTurnsAKnob)
{
    frame.loop = &loop;
    void* processor = connectedProcessor();
    ASSERT_NE(processor, nullptr);
    const std::vector<StoredPattern> before = processorPatterns(processor);
    ASSERT_FALSE(before.empty());

    void* view = openView();
    ASSERT_NE(view, nullptr);
    brakmor::test::X11TestClient input(server->display());
    ASSERT_TRUE(input.isOpen());
    ASSERT_TRUE(loop.runUntil([&] { return children().size() == 1; }, 3000));
    const unsigned long window = children()[0];
    // Drawn, and the processor's answer with the pattern has filled the grid.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            const uint32_t p = pixel(92, 488);
            return p != 0 && p != 0xE3E3E3;
        },
        3000));
    for (int i = 0; i < 20; ++i)
        loop.runOnce();

    // Column 2 of the first page is step 2 of the current pattern.
    int wx = 0, wy = 0;
    ASSERT_TRUE(input.origin(window, wx, wy));
    input.moveTo(wx + 72 + 2 * 45 + 20, wy + 468 + 20);
    loop.runUntil([] { return false; }, 50);
    input.press();
    loop.runUntil([] { return false; }, 50);
    input.release();
    std::vector<StoredPattern> after;
    auto changed = [&] {
        after = processorPatterns(processor);
        return !after.empty() && after.size() == before.size() &&
               std::mismatch(before.begin(), before.end(), after.begin(), [](const auto& x, const auto& y) {
                   return x.steps[2].note == y.steps[2].note;
               }).first != before.end();
    };
    ASSERT_TRUE(loop.runUntil(changed, 3000)) << "the click did not reach the processor";
    int patternsChanged = 0;
    for (size_t p = 0; p < before.size(); ++p) {
        for (size_t s = 0; s < before[p].steps.size(); ++s) {
            const bool differs = before[p].steps[s].note != after[p].steps[s].note;
            if (differs) {
                EXPECT_EQ(s, 2u) << "only the clicked step changes";
                EXPECT_NE(before[p].steps[s].note == 0, after[p].steps[s].note == 0) << "the step is toggled";
                ++patternsChanged;
            }
        }
    }
    EXPECT_EQ(patternsChanged, 1);

    // The host turns CUT OFF (id 3) from its default 0.25 to the top.
    const brakmor::test::Screenshot knobBefore = input.grab(window);
    call<tresult, uint32_t, double>(controller, 15, 3u, 1.0); // setParamNormalized
    EXPECT_DOUBLE_EQ((call<double, uint32_t>(controller, 14, 3u)), 1.0);
    auto knobPixelsChanged = [&](const brakmor::test::Screenshot& now, int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += now.at(x, y) != knobBefore.at(x, y);
        return n;
    };
    brakmor::test::Screenshot knobAfter;
    ASSERT_TRUE(loop.runUntil(
        [&] {
            knobAfter = input.grab(window);
            return knobPixelsChanged(knobAfter, 217, 244, 281, 308) > 50;
        },
        3000))
        << "the knob did not move";
    EXPECT_EQ(knobPixelsChanged(knobAfter, 300, 244, 364, 308), 0) << "the next knob stays";
    EXPECT_TRUE(knobAfter.writePNG(brakmor::test::outputPath("editor_in_x11_window.png")));

    closeView(view);
    disconnect(processor);
}

namespace {

// A pointer event as the X server would deliver it to the editor's window.
void sendPointer(Display* display, unsigned long window, int type, unsigned button, int x, int y)
{
    XEvent e{};
    if (type == MotionNotify) {
        e.xmotion.type = MotionNotify;
        e.xmotion.display = display;
        e.xmotion.window = window;
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
    } else {
        e.xbutton.type = type;
        e.xbutton.display = display;
        e.xbutton.window = window;
        e.xbutton.button = button;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = type == ButtonRelease ? Button3Mask : 0;
        e.xbutton.same_screen = True;
    }
    XSendEvent(display, window, False, 0, &e);
    XFlush(display);
}

int brightness(uint32_t rgb)
{
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

} // namespace

TEST_F(EditorHost, TheDistortionMenuOpensChoosesAndHidesOnTheHostsLoop)
{
    frame.loop = &loop;
    void* view = openView();
    ASSERT_NE(view, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(loop.runUntil([&] { return childSize(w, h) && w == 910; }, 3000));
    // Left of the first row's text, over the light DISTORTION switch.
    const int probeX = 333, probeY = 130;
    ASSERT_TRUE(loop.runUntil([&] { return brightness(pixel(probeX, probeY)) > 500; }, 3000));
    const unsigned long window = children().at(0);
    auto menuShown = [&] { return brightness(pixel(probeX, probeY)) < 400; };

    // A right click on the switch opens the menu at the click.
    sendPointer(display, window, ButtonPress, 3, 330, 124);
    sendPointer(display, window, ButtonRelease, 3, 330, 124);
    ASSERT_TRUE(loop.runUntil(menuShown, 3000)) << "the menu's panel";

    // "UltraCrunch", the fourth row, chooses that type through the controller.
    sendPointer(display, window, MotionNotify, 0, 380, 196);
    sendPointer(display, window, ButtonPress, 1, 380, 196);
    sendPointer(display, window, ButtonRelease, 1, 380, 196);
    ASSERT_TRUE(loop.runUntil([&] { return !menuShown(); }, 3000)) << "hidden after the choice";
    EXPECT_DOUBLE_EQ((call<double, uint32_t>(controller, 14, 23)), 0.75); // getParamNormalized(Disto Select)

    // Open again; once the pointer has been in and left, the menu's own timer hides it.
    sendPointer(display, window, ButtonPress, 3, 330, 124);
    sendPointer(display, window, ButtonRelease, 3, 330, 124);
    ASSERT_TRUE(loop.runUntil(menuShown, 3000));
    sendPointer(display, window, MotionNotify, 0, 380, 150);
    loop.runUntil([] { return false; }, 50);
    sendPointer(display, window, MotionNotify, 0, 700, 400);
    EXPECT_TRUE(loop.runUntil([&] { return !menuShown(); }, 3000)) << "hidden 300 ms after leaving";

    closeView(view);
}

// The settings page in the host's window: the settings button shows it over the main view,
// its quit button hides it again. Clicks reach the plug-in's window as the X server sends them.
TEST_F(EditorHost, SettingsButtonOpensThePageInTheHostsWindowAndQuitClosesIt)
{
    frame.loop = &loop;
    void* view = openView();
    ASSERT_NE(view, nullptr);
    auto panelShown = [&] {
        // The dark panel over the main view's light background, and its title bar.
        const uint32_t p = pixel(300, 300);
        return p != 0 && ((p >> 16) & 0xFF) < 40 && ((pixel(455, 42) >> 16) & 0xFF) > 60;
    };
    ASSERT_TRUE(loop.runUntil([&] { return mainViewDrawn(); }, 3000));
    EXPECT_FALSE(panelShown());

    click(880, 28); // the settings button
    EXPECT_TRUE(loop.runUntil(panelShown, 3000)) << "the page is drawn over the main view";
    click(885, 25); // its quit button
    EXPECT_TRUE(loop.runUntil([&] { return !panelShown(); }, 3000)) << "the main view again";
    closeView(view);
}

// A file dialog open when the host closes the editor ends with it, and the close returns at
// once, though the dialog ignores SIGTERM. It started with no signal blocked, whatever the
// host's thread blocks.
TEST_F(EditorHost, ClosingTheEditorEndsItsOpenFileDialogAtOnce)
{
    using brakmor::test::StandInDialog;
    TempFolder bin;
    const StandInDialog stand(bin.path(), true);
    const char* path = std::getenv("PATH");
    ScopedEnv searched("PATH", (bin.path() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
    // The dialog starts in the user's pattern folder, which the editor makes.
    ScopedEnv dataHome("XDG_DATA_HOME", bin.path().c_str());

    frame.loop = &loop;
    void* view = openView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return mainViewDrawn(); }, 3000));
    sigset_t quit, before;
    sigemptyset(&quit);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&quit, signal);
    pthread_sigmask(SIG_BLOCK, &quit, &before);
    click(512, 575); // EXPORT
    pid_t dialog = 0;
    loop.runUntil([&] { return (dialog = stand.running()) != 0; }, 5000);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_GT(dialog, 0) << "no dialog was started";
    EXPECT_EQ(StandInDialog::status(dialog, "SigBlk"), "0000000000000000");

    // Closed, the view still held by the host.
    const auto start = std::chrono::steady_clock::now();
    call<tresult, void*>(view, kSetFrame, nullptr);
    EXPECT_EQ(call<tresult>(view, kRemoved), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const bool gone = StandInDialog::status(dialog, "State").empty();
    EXPECT_TRUE(gone) << "the dialog outlived the editor";
    if (!gone)
        ::kill(dialog, SIGKILL);
    EXPECT_EQ(call<uint32_t>(view, 2), 0u);
}
