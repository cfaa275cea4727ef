// A host process that loads the built module, opens its editor in an X11 window until it has
// drawn, closes it and unloads the module, several times over, through the VST3 or the VST 2
// entry. It links no GUI library of its own, so whatever the module pulls in leaves the process
// with it, as in a host that does not draw text itself.
// Usage: module_reload_host vst3|vst2 <module> [cycles]; $DISPLAY names the X server.
// Exit status 0 when every cycle drew; progress on stdout, complaints on stderr.
#include "RawVst3.h"
#include "Vst2TestHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace brakmor::test::raw;

// Edges in pixels; resizeView takes the width as right minus left and the height as bottom minus
// top, so {0, 0, 800, 600} becomes an 800 by 600 window.
struct ViewRect {
    int32_t left, top, right, bottom;
};

// Slot numbers in the view's method table, as passed to call.
enum { kAttached = 4, kRemoved = 5, kOnSize = 10, kSetFrame = 12 };

// The host's run loop: descriptors polled and timers ticked on this thread.
struct RunLoop {
    // First member, so a RunLoop pointer is what the module sees as the interface pointer; the
    // constructor points it at table.
    void** vtable;
    struct Watch {
        void* handler;
        int fd;
    };
    struct Timer {
        void* handler;
        uint64_t ms;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<Watch> watches;
    std::vector<Timer> timers;

    // The same object answers both the base interface and the run-loop interface.
    static tresult qi(void* self, const void* iid, void** obj)
    {
        *obj = same(iid, kFUnknown) || same(iid, kRunLoop) ? self : nullptr;
        return *obj ? kOk : kNoInterface;
    }
    // Serves as both add-reference and release and always answers 1. The loop lives on vst3Cycle's
    // stack, so the module's counting can never free it.
    static uint32_t ref(void*) { return 1; }
    static tresult registerEventHandler(void* self, void* handler, int fd)
    {
        // A handler registered twice is kept twice; unregisterEventHandler then removes every
        // entry of that handler at once.
        static_cast<RunLoop*>(self)->watches.push_back({handler, fd});
        return kOk;
    }
    static tresult unregisterEventHandler(void* self, void* handler)
    {
        std::erase_if(static_cast<RunLoop*>(self)->watches, [&](const Watch& w) { return w.handler == handler; });
        return kOk;
    }
    static tresult registerTimer(void* self, void* handler, uint64_t ms)
    {
        // The first tick is due one period after registration.
        static_cast<RunLoop*>(self)->timers.push_back(
            {handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
        return kOk;
    }
    static tresult unregisterTimer(void* self, void* handler)
    {
        std::erase_if(static_cast<RunLoop*>(self)->timers, [&](const Timer& t) { return t.handler == handler; });
        return kOk;
    }
    // Three base slots come first, then the event-handler and timer register/unregister pairs in
    // the order the module calls them.
    void* table[7] = {(void*)&qi,
                      (void*)&ref,
                      (void*)&ref,
                      (void*)&registerEventHandler,
                      (void*)&unregisterEventHandler,
                      (void*)&registerTimer,
                      (void*)&unregisterTimer};
    RunLoop() { vtable = table; }

    // Lets runOnce skip a handler that an earlier callback in the same round has unregistered.
    bool listed(void* handler, bool timer) const
    {
        return timer
                   ? std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; })
                   : std::any_of(watches.begin(), watches.end(), [&](const Watch& w) { return w.handler == handler; });
    }
    void runOnce()
    {
        // The watches are snapshotted first, because a callback may unregister handlers, and
        // erase_if on the live vector would invalidate the iteration.
        std::vector<pollfd> fds;
        std::vector<void*> handlers;
        for (const Watch& w : watches) {
            fds.push_back({w.fd, POLLIN, 0});
            handlers.push_back(w.handler);
        }
        ::poll(fds.data(), fds.size(), 10);
        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) && listed(handlers[i], false))
                call<void, int>(handlers[i], 3, fds[i].fd);
        const auto now = std::chrono::steady_clock::now();
        std::vector<void*> due;
        for (Timer& t : timers)
            if (t.due <= now) {
                // Rescheduled from now, not from the old due time, so a late round fires each
                // timer once and does not catch up. For example, a 50 ms timer checked 70 ms late
                // fires once and is next due 50 ms later.
                t.due = now + std::chrono::milliseconds(t.ms);
                due.push_back(t.handler);
            }
        // Due handlers are gathered before any is called, for the same reason as the descriptor
        // snapshot.
        for (void* h : due)
            if (listed(h, true))
                call<void>(h, 3);
    }
};

// The frame given to the view. Its qi also hands out the run loop, which is how the view reaches
// the loop.
struct PlugFrame {
    void** vtable;
    RunLoop* loop = nullptr;
    Display* display = nullptr;
    Window parent = 0;

    static tresult qi(void* self, const void* iid, void** obj)
    {
        auto* me = static_cast<PlugFrame*>(self);
        *obj = same(iid, kFUnknown) || same(iid, kPlugFrame) ? self : same(iid, kRunLoop) ? (void*)me->loop : nullptr;
        return *obj ? kOk : kNoInterface;
    }
    static uint32_t ref(void*) { return 1; }
    // Resizes the parent X window to the requested rectangle, flushes so the server has the new
    // size, then passes the same rectangle back to the view's onSize. For example, {0, 0, 900,
    // 600} gives a 900 by 600 parent.
    static tresult resizeView(void* self, void* view, ViewRect* r)
    {
        auto* me = static_cast<PlugFrame*>(self);
        XResizeWindow(me->display, me->parent, unsigned(r->right - r->left), unsigned(r->bottom - r->top));
        XFlush(me->display);
        return call<tresult, ViewRect*>(view, kOnSize, r);
    }
    void* table[4] = {(void*)&qi, (void*)&ref, (void*)&ref, (void*)&resizeView};
    PlugFrame() { vtable = table; }
};

// Set once in main and shared by both kinds of cycle and by drawn.
Display* display = nullptr;
Window parent = 0;

// The editor's window has drawn its main view: a step button's face where the grid starts,
// and the labels' text around it.
bool drawn()
{
    // XSync waits until the server has handled every request, so the tree query sees the editor's
    // current windows.
    XSync(display, False);
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &list, &count))
        return false;
    // Only a parent with exactly one child counts; that child is the window whose pixel is
    // sampled.
    const Window child = count == 1 ? list[0] : 0;
    if (list)
        XFree(list);
    XWindowAttributes a{};
    // The minimum size keeps the sampled point inside the child, since XGetImage fails for an area
    // outside the window.
    if (!child || !XGetWindowAttributes(display, child, &a) || a.map_state != IsViewable || a.width < 100 ||
        a.height < 500)
        return false;
    XImage* image = XGetImage(display, child, 92, 488, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // Bits above the low 24 are dropped, so only the colour value is compared.
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    // A zero pixel or 0xE3E3E3 counts as not drawn yet.
    return p != 0 && p != 0xE3E3E3;
}

// Checks done before each step and gives up after 20 seconds without the extra rounds. If done is
// already true, it returns at once after the ten extra steps.
bool until(const std::function<bool()>& done, const std::function<void()>& step)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        step();
    }
    // A few more rounds: whatever was due after the first picture is drawn too.
    for (int i = 0; i < 10; ++i)
        step();
    return true;
}

// Returns false so that callers can write return fail(...) or ok || fail(...).
bool fail(const char* what)
{
    std::fprintf(stderr, "module_reload_host: %s\n", what);
    return false;
}

bool vst3Cycle(const char* path)
{
    // RTLD_NOW resolves every symbol at load, so a missing library fails here. RTLD_LOCAL keeps
    // the module's symbols out of the global scope.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(dlerror());
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exitCall = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<void* (*)()>(dlsym(handle, "GetPluginFactory"));
    // ModuleEntry receives the dlopen handle; a false answer ends the cycle like a missing symbol.
    if (!entry || !exitCall || !getFactory || !entry(handle))
        return fail("no module entry");
    void* factory = getFactory();
    void* controller = nullptr;
    if (!factory || call<tresult, const void*, const void*, void**>(factory, 6, kControllerCid.b, kEditController.b,
                                                                    &controller) != kOk)
        return fail("no controller");
    // Initialize is called with no host context.
    if (call<tresult, void*>(controller, 3, nullptr) != kOk)
        return fail("controller refused initialize");
    void* view = call<void*, const char*>(controller, 17, "editor");
    if (!view)
        return fail("no view");
    // The loop and frame live only for this cycle, so everything the module registers on them must
    // be gone before the cycle returns.
    RunLoop loop;
    PlugFrame frame;
    frame.loop = &loop;
    frame.display = display;
    frame.parent = parent;
    // The frame is set before attached, so the view can already query the run loop through it
    // while attaching.
    call<tresult, void*>(view, kSetFrame, &frame);
    // The parent's X window id travels in the pointer argument, together with the platform type
    // string.
    if (call<tresult, void*, const char*>(view, kAttached, reinterpret_cast<void*>(parent), "X11EmbedWindowID") != kOk)
        return fail("view refused attached");
    if (!until(drawn, [&] { loop.runOnce(); }))
        return fail("the editor did not draw");
    // Teardown order: the frame is cleared and the view removed before the view is released, and
    // the controller is terminated (slot 4) before it is released. The factory goes last.
    call<tresult, void*>(view, kSetFrame, nullptr);
    call<tresult>(view, kRemoved);
    release(view);
    call<tresult>(controller, 4);
    release(controller);
    release(factory);
    // Checked before ModuleExit and dlclose, because a handler still listed would point into the
    // module's code after it is unloaded.
    if (!loop.watches.empty() || !loop.timers.empty())
        return fail("handlers left on the host's run loop");
    if (!exitCall())
        return fail("module exit failed");
    dlclose(handle);
    return true;
}

bool vst2Cycle(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(dlerror());
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle, "VSTPluginMain"));
    if (!entry)
        return fail("no VSTPluginMain");
    Vst2TestHost host;
    // loading() names this host only while the entry runs, the window in which the static callback
    // can be reached before attach has the effect.
    Vst2TestHost::loading() = &host;
    host.attach(entry(&Vst2TestHost::callback));
    Vst2TestHost::loading() = nullptr;
    if (!host.effect)
        return fail("no effect");
    host.start();
    ERect* rect = nullptr;
    // The rectangle belongs to the effect; it is read here, before the editor opens.
    host.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect)
        return fail("no editor size");
    // The parent takes the editor's size before effEditOpen embeds into it.
    XResizeWindow(display, parent, unsigned(rect->right - rect->left), unsigned(rect->bottom - rect->top));
    if (!host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)))
        return fail("editor refused to open");
    // This path has no run loop: an idle dispatch about every 10 ms is what lets the editor draw.
    const bool ok = until(drawn, [&] {
        host.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // The editor is closed and the module unloaded even after a timeout; the result is reported
    // only after cleanup.
    host.dispatch(effEditClose);
    host.close();
    dlclose(handle);
    return ok || fail("the editor did not draw");
}

} // namespace

int main(int argc, char** argv)
{
    // With fewer than two arguments, main exits with 64 and prints nothing.
    if (argc < 3)
        return 64;
    const std::string form = argv[1];
    // A non-number or a value below 1 becomes 1, so "0" runs one cycle; without a third argument,
    // three cycles run.
    const int cycles = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    display = XOpenDisplay(nullptr);
    if (!display) {
        fail("no X display");
        return 69;
    }
    // A 1000 by 700 parent is mapped and synced before the first cycle, so it already exists on
    // the server when a module embeds into it.
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0x303030);
    XMapWindow(display, parent);
    XSync(display, False);
    for (int i = 1; i <= cycles; ++i) {
        // Any form other than "vst2" runs the VST3 cycle.
        const bool ok = form == "vst2" ? vst2Cycle(argv[2]) : vst3Cycle(argv[2]);
        // The first failing cycle ends the process with 1; fail has already printed the reason.
        if (!ok)
            return 1;
        std::printf("cycle %d drawn and unloaded\n", i);
        std::fflush(stdout);
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    return 0;
}
