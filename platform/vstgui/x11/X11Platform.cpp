#include "X11Platform.h"

#include "X11Errors.h"
#include "X11Frame.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdio>
#include <sys/eventfd.h>
#include <unistd.h>

namespace VSTGUI::X11 {

namespace {

class RunLoopTimer : public IPlatformTimer, private ITimerHandler {
public:
    RunLoopTimer(Platform& p, IPlatformTimerCallback* cb) : platform(p), callback(cb) {}
    ~RunLoopTimer() override { stop(); }

    bool start(uint32_t milliseconds) override
    {
        if (milliseconds == 0)
            return false;
        stop();
        running = platform.getRunLoop()->registerTimer(milliseconds, this);
        return running;
    }
    bool stop() override
    {
        if (!running)
            return false;
        running = false;
        platform.getRunLoop()->unregisterTimer(this);
        return true;
    }

private:
    void onTimer() override
    {
        // The callback may destroy this timer.
        Platform& owner = platform;
        const unsigned long serial = owner.requestSerial();
        callback->fire();
        owner.afterTimer(serial);
    }

    Platform& platform;
    IPlatformTimerCallback* callback;
    bool running = false;
};

} // namespace

Platform::Platform(IRunLoop* loop, const char* name) : runLoop(loop), displayName(name ? name : "") {}

Platform::~Platform()
{
    closeDisplay();
}

bool Platform::openDisplay()
{
    if (display)
        return true;
    display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        std::fprintf(stderr, "Brakmor: cannot open the X display %s\n",
                     displayName.empty() ? "named by $DISPLAY" : displayName.c_str());
        return false;
    }
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0 || !runLoop->registerEventHandler(ConnectionNumber(display), this) ||
        !runLoop->registerEventHandler(wakeFd, &waker)) {
        runLoop->unregisterEventHandler(this);
        if (wakeFd >= 0)
            ::close(wakeFd);
        wakeFd = -1;
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    watchErrorsOf(display);
    return true;
}

void Platform::closeDisplay()
{
    if (!display)
        return;
    runLoop->unregisterEventHandler(this);
    runLoop->unregisterEventHandler(&waker);
    ::close(wakeFd);
    wakeFd = -1;
    wakePending = false;
    // cairo keeps glyphs and pictures per connection: let them go before the connection does.
    if (cairoDevice) {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
        cairoDevice = nullptr;
    }
    // Answers to the last requests are read while a destroyed window's error is still harmless.
    XSync(display, False);
    forgetErrorsOf(display);
    XCloseDisplay(display);
    display = nullptr;
}

std::unique_ptr<IPlatformFrame> Platform::createFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent,
                                                      PlatformType type)
{
    if (type == PlatformType::kHeadless || !runLoop)
        return nullptr;
    XID parentWindow = reinterpret_cast<uintptr_t>(parent);
    if (type == PlatformType::kX11EmbedWindowID && !parentWindow)
        return nullptr;
    if (!openDisplay())
        return nullptr;
    auto frame = std::make_unique<Frame>(*this, callback, size, parentWindow);
    if (!frame->isValid()) {
        frame.reset();
        if (frames.empty())
            closeDisplay();
        return nullptr;
    }
    // What the new window's first events ask for is painted from the run loop, once the
    // caller has set the frame up: a paint now would be painted again straight after.
    handleEvents();
    wake();
    return frame;
}

std::unique_ptr<IPlatformTimer> Platform::createTimer(IPlatformTimerCallback* callback)
{
    return std::make_unique<RunLoopTimer>(*this, callback);
}

void Platform::keepCairoDevice(cairo_device_t* device)
{
    if (!cairoDevice && device)
        cairoDevice = cairo_device_reference(device);
}

void Platform::addFrame(XID window, Frame* frame)
{
    frames[window] = frame;
}

void Platform::removeFrame(XID window)
{
    frames.erase(window);
    if (frames.empty()) {
        // The last window goes: let the connection go with it, after the server saw the rest.
        XSync(display, False);
        closeDisplay();
    }
}

Frame* Platform::frameOf(XID window) const
{
    auto it = frames.find(window);
    return it == frames.end() ? nullptr : it->second;
}

void Platform::wake()
{
    if (wakeFd >= 0 && !wakePending) {
        wakePending = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
}

unsigned long Platform::requestSerial() const
{
    return display ? NextRequest(display) : 0;
}

void Platform::afterTimer(unsigned long serialBefore)
{
    if (!display)
        return;
    // Whatever the timer asked of the server, handle the answers now: events read into the
    // connection's queue by a round trip would not wake the run loop. A timer that asked
    // nothing (the idle case) leaves only its paints to do.
    if (NextRequest(display) != serialBefore)
        processEvents();
    else
        idleAndPaintFrames();
}

void Platform::processEvents()
{
    if (!display)
        return;
    if (wakePending) {
        wakePending = false;
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
    if (handleEvents())
        idleAndPaintFrames();
}

bool Platform::handleEvents()
{
    Display* d = display;
    while (d && display == d && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        Window target = e.xany.window;
        if (e.type == SelectionRequest)
            target = e.xselectionrequest.owner;
        if (Frame* f = frameOf(target))
            f->handleEvent(e);
        if (display != d)
            return false;
    }
    return d && display == d;
}

// Paint once per batch: many invalid areas become one copy to the window.
void Platform::idleAndPaintFrames()
{
    if (forEachFrame(&Frame::idle))
        forEachFrame(&Frame::paintNow);
}

// A frame's call may open or close frames, even the connection: each step looks the next
// frame up again. False when the connection closed.
bool Platform::forEachFrame(void (Frame::*call)())
{
    Display* d = display;
    for (auto it = frames.begin(); it != frames.end();) {
        const XID window = it->first;
        (it->second->*call)();
        if (display != d)
            return false;
        it = frames.upper_bound(window);
    }
    return true;
}

} // namespace VSTGUI::X11
