#include "X11Platform.h"

#include "X11Frame.h"

#include <X11/Xlib.h>

#include <cstdio>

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
        callback->fire();
        // Whatever the timer drew or asked of the server, handle the answers now: events
        // already read into the connection's queue would not wake the run loop.
        platform.processEvents();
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
    if (!runLoop->registerEventHandler(ConnectionNumber(display), this)) {
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    return true;
}

void Platform::closeDisplay()
{
    if (!display)
        return;
    runLoop->unregisterEventHandler(this);
    XCloseDisplay(display);
    display = nullptr;
}

std::unique_ptr<IPlatformFrame> Platform::createFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                      void* parent, PlatformType type)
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
    processEvents();
    return frame;
}

std::unique_ptr<IPlatformTimer> Platform::createTimer(IPlatformTimerCallback* callback)
{
    return std::make_unique<RunLoopTimer>(*this, callback);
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

void Platform::processEvents()
{
    if (!display)
        return;
    Display* d = display;
    while (display == d && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        Window target = e.xany.window;
        if (e.type == SelectionRequest)
            target = e.xselectionrequest.owner;
        if (Frame* f = frameOf(target))
            f->handleEvent(e);
        if (display != d)
            return; // the last frame closed from inside a handler
    }
    // Paint once per batch: many invalid areas become one copy to the window.
    for (auto& entry : std::map<XID, Frame*>(frames))
        if (frameOf(entry.first))
            entry.second->idle();
    if (display != d)
        return;
    for (auto& entry : std::map<XID, Frame*>(frames))
        if (frameOf(entry.first))
            entry.second->paintNow();
}

} // namespace VSTGUI::X11
