// Both forms of the module in one host process, each editor opened, drawn and closed again
// and again on a host thread of its own, as Ardour runs them: the VST3 editor through the
// controller's view on the host's GUI thread with the host's run loop, the VST 2 editor
// through the wrapper's editor calls on an X thread of the host's. The two editors share the
// process's fonts, decoded images and GUI layer; whatever they share must stay whole.
//
// Needs an X server (a private Xvfb). The run takes 3 s; BRAKMOR_STRESS_SECONDS sets another.
#include "Brakmor.h"
#include "BrakmorController.h"
#include "CFontDesc.h"
#include "EngineTypes.h"
#include "Identity.h"
#include "PluginFactory.h"
#include "StressTime.h"
#include "Vst2TestHost.h"
#include "Vst2Wrapper.h"
#include "BrakmorTestFactory.h"
#include "X11TestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

namespace {

// The VST3 host's frame around the view, and its run loop: descriptors polled and timers
// ticked on the thread that runs it, as a GUI toolkit's main loop does.
class HostFrame : public FObject, public IPlugFrame, public Linux::IRunLoop {
public:
    HostFrame(Display* d, XID parentWindow) : display(d), parent(parentWindow) {}

    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        XResizeWindow(display, parent, unsigned(size->getWidth()), unsigned(size->getHeight()));
        XFlush(display);
        return view->onSize(size);
    }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        watches.push_back({handler, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        return std::erase_if(watches, [&](const Watch& w) { return w.handler == handler; }) ? kResultOk
                                                                                            : kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.push_back({handler, ms, Clock::now() + std::chrono::milliseconds(ms)});
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        return std::erase_if(timers, [&](const Timer& t) { return t.handler == handler; }) ? kResultOk
                                                                                           : kInvalidArgument;
    }

    // One round: up to 5 ms for a descriptor, then whatever is ready or due. A handler may
    // unregister others, so each is looked up again before its call.
    void runOnce()
    {
        std::vector<pollfd> fds;
        for (const Watch& w : watches)
            fds.push_back({w.fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 5);
        for (const pollfd& p : fds)
            if (p.revents & POLLIN)
                for (const Watch& w : watches)
                    if (w.fd == p.fd) {
                        w.handler->onFDIsSet(w.fd);
                        break;
                    }
        std::vector<Linux::ITimerHandler*> due;
        for (Timer& t : timers)
            if (t.due <= Clock::now()) {
                t.due = Clock::now() + std::chrono::milliseconds(t.ms);
                due.push_back(t.handler);
            }
        for (Linux::ITimerHandler* h : due)
            if (std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == h; }))
                h->onTimer();
    }
    bool idle() const { return watches.empty() && timers.empty(); }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

private:
    struct Watch {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval ms;
        Clock::time_point due;
    };
    Display* display;
    XID parent;
    std::vector<Watch> watches;
    std::vector<Timer> timers;
};

IPtr<CPluginFactory> makeFactory()
{
    return brakmorFactory(&BrakmorController::createInstance);
}

// The editor drew its main view into the parent's one child window: a step button's face
// where the step grid starts, not the frame's plain background.
bool drawnIn(brakmor::test::X11TestClient& client, XID parent)
{
    const std::vector<XID> children = client.children(parent);
    if (children.size() != 1 || !client.viewable(children[0]))
        return false;
    XImage* image = XGetImage(client.getDisplay(), children[0], 92, 488, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p != 0 && p != 0xE3E3E3;
}

struct FormRun {
    int opens = 0;
    int drawn = 0;
    std::string fault;
};

// Opens, draws and closes the editor until the deadline (at least once). open() makes the
// editor in the window, pump() runs the host's loop once, close() ends the editor, change()
// moves a parameter the editor shows.
void cycleEditor(brakmor::test::X11TestClient& client, XID parent, Clock::time_point end, FormRun& run,
                 const std::function<bool()>& open, const std::function<void()>& pump,
                 const std::function<void(float)>& change, const std::function<void()>& close)
{
    for (int round = 0; round == 0 || Clock::now() < end; ++round) {
        if (!open()) {
            run.fault = "the editor did not open";
            return;
        }
        ++run.opens;
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
        while (!drawnIn(client, parent) && Clock::now() < giveUp)
            pump();
        if (drawnIn(client, parent))
            ++run.drawn;
        // A while open, with the knobs moving under it.
        for (int i = 0; i < 12; ++i) {
            change(float((round + i) % 10) / 10.0f);
            pump();
        }
        close();
    }
}

} // namespace

TEST(BothFormsEditorsThreads, EditorsOfBothFormsOpenDrawAndCloseOnTwoHostThreads)
{
    brakmor::test::XvfbServer* server = brakmor::test::XvfbServer::sharedForPlugins();
    if (!server)
        GTEST_SKIP() << "no X server for window tests: " << brakmor::test::XvfbServer::why();
    IPtr<CPluginFactory> factory = makeFactory();
    const int32_t sharedFontCount = VSTGUI::kNormalFont->getNbReference();
    const Clock::time_point end = Clock::now() + brakmor::test::stressTime(std::chrono::seconds(3));
    FormRun vst3, vst2;

    std::thread vst3Thread([&] {
        brakmor::test::X11TestClient client(server->display());
        const XID parent = client.makeWindow(0, 0, 910, 610);
        IPtr<HostFrame> frame = owned(new HostFrame(client.getDisplay(), parent));
        FUnknown* made = BrakmorController::createInstance(nullptr);
        IPtr<IEditController> controller = owned(static_cast<IEditController*>(made));
        controller->initialize(nullptr);
        IPlugView* view = nullptr;
        cycleEditor(
            client, parent, end, vst3,
            [&] {
                view = controller->createView("editor");
                if (!view)
                    return false;
                view->setFrame(frame);
                if (view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) == kResultOk)
                    return true;
                view->setFrame(nullptr);
                view->release();
                view = nullptr;
                return false;
            },
            [&] { frame->runOnce(); }, [&](float value) { controller->setParamNormalized(kCutOff, value); },
            [&] {
                view->setFrame(nullptr);
                view->removed();
                view->release();
                view = nullptr;
            });
        if (!frame->idle() && vst3.fault.empty())
            vst3.fault = "left on the host's run loop";
        controller->terminate();
    });

    std::thread vst2Thread([&] {
        brakmor::test::X11TestClient client(server->display());
        // In the screen's other corner: the windows overlap, but neither over the other's probe.
        const XID parent = client.makeWindow(370, 414, 910, 610);
        Vst2TestHost host;
        Vst2TestHost::loading() = &host;
        Vst2Wrapper* wrapper = Vst2Wrapper::create(factory, ProcessorUID, int32_t(BrakmorIdentity::kVst2UniqueId),
                                                   &Vst2TestHost::callback);
        Vst2TestHost::loading() = nullptr;
        if (!wrapper) {
            vst2.fault = "no VST 2 effect";
            return;
        }
        host.attach(wrapper->getAeffect());
        host.start();
        cycleEditor(
            client, parent, end, vst2,
            [&] { return host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1; },
            [&] {
                host.dispatch(effEditIdle);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            [&](float value) { host.effect->setParameter(host.effect, kCutOff, value); },
            [&] { host.dispatch(effEditClose); });
        host.close();
    });

    vst3Thread.join();
    vst2Thread.join();
    std::printf("VST3 editors opened %d times, VST 2 editors %d times\n", vst3.opens, vst2.opens);
    EXPECT_EQ(vst3.fault, "");
    EXPECT_EQ(vst2.fault, "");
    EXPECT_GT(vst3.opens, 0);
    EXPECT_GT(vst2.opens, 0);
    EXPECT_EQ(vst3.drawn, vst3.opens) << "VST3 editors that drew";
    EXPECT_EQ(vst2.drawn, vst2.opens) << "VST 2 editors that drew";
    // Every label of every editor took and gave back the shared font.
    EXPECT_EQ(VSTGUI::kNormalFont->getNbReference(), sharedFontCount);
}
