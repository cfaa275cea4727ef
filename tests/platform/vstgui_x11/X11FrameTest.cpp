// Frames in real X11 windows under a private X server: embedding, synthetic input, redraws
// seen in screenshots, zoom, keys, tooltips and the clean-up after many open/close cycles.
#include "TestViews.h"
#include "X11Fixture.h"

#include "X11Frame.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <unistd.h>

using namespace VSTGUI;

namespace brakmor::test {

namespace {

struct Listener : IControlListener {
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

struct Editor : VSTGUIEditorInterface {
    void beginEdit(int32_t index) override { ++begins; }
    void endEdit(int32_t index) override { ++ends; }
    int begins = 0;
    int ends = 0;
};

bool near(const CColor& a, const CColor& b, int tolerance = 8)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

const CColor kBackground(227, 227, 227);
const CColor kOrange(255, 128, 0);
const CColor kGrey(60, 60, 60);

class EmbeddedFrame : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        parent = client->makeWindow(0, 0, 400, 300);
        frame = new CFrame(CRect(0, 0, 200, 150), &editor);
        frame->setBackgroundColor(kBackground);
        fader = new Fader(CRect(20, 20, 50, 120));
        fader->setListener(&listener);
        frame->addView(fader);
        box = new CCheckBox(CRect(100, 20, 180, 40), &listener, 7, "On");
        frame->addView(box);
        ASSERT_TRUE(frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
        ASSERT_TRUE(runUntil([&] { return client->children(parent).size() == 1; }));
        window = client->children(parent)[0];
        ASSERT_TRUE(runUntil([&] { return near(client->grab(window).at(5, 5), kBackground); }));
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        X11Fixture::TearDown();
    }
    // Root coordinates of a point of the frame's window.
    void moveTo(int x, int y)
    {
        int ox = 0, oy = 0;
        client->origin(window, ox, oy);
        client->moveTo(ox + x, oy + y);
    }

    XID parent = 0;
    XID window = 0;
    CFrame* frame = nullptr;
    Fader* fader = nullptr;
    CCheckBox* box = nullptr;
    Listener listener;
    Editor editor;
};

} // namespace

TEST_F(EmbeddedFrame, ClicksAndDragsChangeControlsAndTheWindowRedraws)
{
    Screenshot before = client->grab(window);
    EXPECT_TRUE(near(before.at(35, 110), kGrey));
    EXPECT_FALSE(box->isChecked());

    moveTo(110, 30);
    client->press();
    client->release();
    ASSERT_TRUE(runUntil([&] { return box->isChecked() && editor.ends == 1; }));
    EXPECT_EQ(editor.begins, 1);

    // Press low on the fader, drag to the top, let go.
    moveTo(35, 110);
    client->press();
    for (int y = 100; y >= 20; y -= 20) {
        moveTo(35, y);
        runFor(20);
    }
    client->release();
    ASSERT_TRUE(runUntil([&] { return editor.ends == 2; }));
    EXPECT_EQ(editor.begins, 2);
    EXPECT_NEAR(fader->getValue(), 1.0f, 0.02f);
    EXPECT_GE(listener.values.size(), 3u);

    ASSERT_TRUE(runUntil([&] { return near(client->grab(window).at(35, 110), kOrange); }));
    Screenshot after = client->grab(window);
    after.writePNG(outputPath("x11-frame-after-input.png"));
    EXPECT_TRUE(near(after.at(35, 25), kOrange));
    EXPECT_TRUE(near(after.at(5, 5), kBackground));
    EXPECT_FALSE(near(after.at(110, 30), before.at(110, 30), 0)) << "the check box did not redraw";

    // The wheel moves the fader down again.
    moveTo(35, 60);
    client->press(5);
    client->release(5);
    ASSERT_TRUE(runUntil([&] { return fader->getValue() < 0.95f; }));
}

TEST_F(EmbeddedFrame, ZoomResizesTheWindowAndScalesTheDrawing)
{
    fader->setValue(0.5f);
    ASSERT_TRUE(frame->setZoom(1.5));
    int w = 0, h = 0;
    ASSERT_TRUE(runUntil([&] { return client->size(window, w, h) && w == 300 && h == 225; }));
    // The fader's bar is 1.5 times as far from the top: its half mark moves from y 70 to 105.
    const bool redrawn = runUntil([&] { return near(client->grab(window).at(52, 170), kOrange); });
    Screenshot shot = client->grab(window);
    shot.writePNG(outputPath("x11-frame-zoom150.png"));
    ASSERT_TRUE(redrawn) << "see x11-frame-zoom150.png";
    EXPECT_TRUE(near(shot.at(52, 95), kGrey));
    EXPECT_TRUE(near(shot.at(290, 215), kBackground));

    // Clicks land on the zoomed view: the check box sits at 150..270 x 30..60 now.
    int ox = 0, oy = 0;
    client->origin(window, ox, oy);
    client->moveTo(ox + 165, oy + 45);
    client->press();
    client->release();
    EXPECT_TRUE(runUntil([&] { return box->isChecked(); }));
}

TEST_F(EmbeddedFrame, KeysReachTheViewUnderTheMouse)
{
    auto* keys = new KeyView(CRect(0, 130, 200, 150));
    frame->addView(keys);
    moveTo(100, 140);
    runFor(50);
    client->key(XK_a);
    client->key(XK_Escape);
    ASSERT_TRUE(runUntil([&] { return keys->keys.size() == 2; }));
    EXPECT_EQ(keys->keys[0].character, 'a');
    EXPECT_EQ(keys->keys[1].virt, VKEY_ESCAPE);
}

// A timer that makes a round trip to the server pulls waiting events into the connection's
// queue, where the descriptor no longer shows them: they are handled after its fire all the
// same, with nothing else to wake the loop.
TEST_F(EmbeddedFrame, EventsATimersRoundTripPulledInAreHandled)
{
    auto* keys = new KeyView(CRect(0, 130, 200, 150));
    frame->addView(keys);
    moveTo(100, 140);
    runFor(50);
    struct RoundTrip : CBaseObject {
        CMessageResult notify(CBaseObject*, IdStringPtr) override
        {
            if (fired++ == 0) {
                client->key(XK_a);
                client->sync();
                XSync(display, False);
            }
            return kMessageNotified;
        }
        X11TestClient* client = nullptr;
        Display* display = nullptr;
        int fired = 0;
    } roundTrip;
    roundTrip.client = client.get();
    roundTrip.display = platform->getDisplay();
    auto* timer = new CVSTGUITimer(&roundTrip, 20, true);
    ASSERT_TRUE(loop.runUntil([&] { return roundTrip.fired > 0; }, 1000));
    timer->forget();
    EXPECT_TRUE(loop.runUntil([&] { return keys->keys.size() == 1; }, 500));
}

TEST_F(EmbeddedFrame, TooltipShowsAfterTheMouseRestsForTheDelay)
{
    frame->enableTooltips(true, 1000);
    box->setTooltipText("Turns it on");
    moveTo(110, 30);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return frame->getTooltipView() != nullptr; }, 3000));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    ASSERT_TRUE(runUntil([&] {
        return near(client->grab(window).at(int(frame->getTooltipView()->getViewSize().left) + 3,
                                            int(frame->getTooltipView()->getViewSize().top) + 3),
                    CColor(255, 255, 225));
    }));
    client->grab(window).writePNG(outputPath("x11-frame-tooltip.png"));

    // Moving away hides it.
    moveTo(35, 140);
    EXPECT_TRUE(runUntil([&] { return frame->getTooltipView() == nullptr; }));
}

TEST_F(X11Fixture, FiftyOpenCloseCyclesLeaveNoWindowsHandlersOrConnections)
{
    const XID parent = client->makeWindow(0, 0, 300, 200);
    for (int i = 0; i < 50; ++i) {
        auto* frame = new CFrame(CRect(0, 0, 200, 150), nullptr);
        frame->setBackgroundColor(CColor(10, 200, 10));
        frame->addView(new Fader(CRect(10, 10, 40, 100)));
        frame->enableTooltips(true);
        ASSERT_TRUE(frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
        ASSERT_EQ(loop.eventHandlerCount(), 2u) << "the X connection and the wake-up";
        runFor(5);
        frame->close();
        ASSERT_EQ(loop.eventHandlerCount(), 0u) << "cycle " << i;
        ASSERT_EQ(loop.timerCount(), 0u) << "cycle " << i;
        ASSERT_EQ(platform->getDisplay(), nullptr) << "cycle " << i;
    }
    EXPECT_TRUE(client->children(parent).empty());
}

// A host may destroy the window it gave the editor, on its own connection, before the editor
// is closed or while its close is on the way (Carla removing and adding a plug-in at speed):
// what the server then answers the frame must not end the host's process, and another frame
// on the same connection goes on working.
TEST_F(X11Fixture, AHostThatDestroysTheEditorsParentFirstKeepsItsProcessAndTheOtherFrames)
{
    const XID kept = client->makeWindow(0, 0, 300, 200);
    auto* other = new CFrame(CRect(0, 0, 200, 150), nullptr);
    other->setBackgroundColor(CColor(10, 200, 10));
    ASSERT_TRUE(other->open(reinterpret_cast<void*>(kept), PlatformType::kX11EmbedWindowID));
    for (bool paintsMeanwhile : {false, true}) {
        SCOPED_TRACE(paintsMeanwhile ? "painted after the parent went" : "closed at once");
        const XID parent = client->makeWindow(0, 0, 300, 200);
        auto* frame = new CFrame(CRect(0, 0, 200, 150), nullptr);
        frame->setBackgroundColor(CColor(200, 10, 10));
        ASSERT_TRUE(frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
        runFor(20);
        client->destroyWindow(parent);
        if (paintsMeanwhile) {
            frame->invalid();
            runFor(20);
        }
        frame->close();
        runFor(20);
    }
    ASSERT_EQ(client->children(kept).size(), 1u);
    const XID window = client->children(kept)[0];
    EXPECT_TRUE(runUntil([&] { return client->grab(window).at(5, 5) == CColor(10, 200, 10); }));
    other->close();
    EXPECT_EQ(platform->getDisplay(), nullptr);
}

// Counts the paints that cover it whole: a frame's full paints, when it fills the frame.
class PaintCounter : public CView {
public:
    explicit PaintCounter(const CRect& r) : CView(r) {}
    void drawRect(CDrawContext* c, const CRect& updateRect) override
    {
        if (CRect(updateRect).bound(getViewSize()) == getViewSize())
            ++fullPaints;
        c->setFillColor(CColor(0, 120, 200));
        c->drawRect(getViewSize(), kDrawFilled);
        setDirty(false);
    }
    int fullPaints = 0;
};

// Whatever is painted before the window shows is lost on a real server; the paint that counts
// is the one the first exposure asks for, and it is the only one: at an open, at a reopen, and
// in a host that shows its window only after the view is attached, at every zoom a view opens
// at (made at 100 % and resized at once, as the editor does). Two orders of events that a
// resize may meet also paint once: the window's first exposure read before the server has
// seen the resize, so that the strips the resize uncovers are exposed after the first paint
// (the server held by us meanwhile), and a host that grows its own window only after the view
// has painted. Nothing is left unpainted: the strips the resize uncovers show the view. The
// view is small, so that its pictures fit the connection's buffer while the server is held.
TEST_F(X11Fixture, AnOpenAndAReopenPaintTheWholeViewOnce)
{
    const XID parent = client->makeWindow(0, 0, 120, 80);
    Display* d = client->getDisplay();
    const CColor kBlue(0, 120, 200);
    for (double zoom : {0.8, 1.0, 1.5, 2.0}) {
        for (const char* when : {"first open", "reopen", "parent shown later", "parent grown later"}) {
            SCOPED_TRACE(std::string(when) + " at " + std::to_string(zoom));
            const bool shownLater = std::string(when) == "parent shown later";
            const bool grownLater = std::string(when) == "parent grown later";
            XResizeWindow(d, parent, grownLater ? 60 : 120, grownLater ? 40 : 80);
            if (shownLater)
                XUnmapWindow(d, parent);
            XSync(d, False);
            auto* frame = new CFrame(CRect(0, 0, 60, 40), nullptr);
            auto* counter = new PaintCounter(CRect(0, 0, 60, 40));
            frame->addView(counter);
            ASSERT_TRUE(frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
            // A host's first calls on the view, as it shows it: a redraw asked for at once.
            frame->invalid();
            const bool held = !shownLater && !grownLater;
            if (held) {
                XSync(platform->getDisplay(), False); // the first exposure, read
                XGrabServer(d);
                XSync(d, False);
            }
            frame->setZoom(zoom);
            const int w = int(60 * zoom), h = int(40 * zoom);
            if (held) {
                runFor(50); // the first paint, before the server sees the resize
                XUngrabServer(d);
                XSync(d, False);
            }
            if (shownLater) {
                runFor(100);
                XMapWindow(d, parent);
                XSync(d, False);
            }
            // Read once the server has the window at its size: a read bigger than the window is an
            // X error, which ends the process.
            ASSERT_TRUE(runUntil([&] {
                int cw = 0, ch = 0;
                return client->children(parent).size() == 1 && client->size(client->children(parent)[0], cw, ch) &&
                       cw == w && ch == h;
            }));
            auto shows = [&](int x, int y) { return near(client->grab(client->children(parent)[0]).at(x, y), kBlue); };
            ASSERT_TRUE(runUntil([&] { return shows(w / 4, h / 4); }));
            if (grownLater) {
                XResizeWindow(d, parent, 120, 80);
                XSync(d, False);
            }
            runFor(200); // any exposure still on its way
            EXPECT_EQ(counter->fullPaints, 1);
            for (const auto& [x, y] : {std::pair{w - 2, h - 2}, std::pair{w - 2, 2}, std::pair{2, h - 2}})
                EXPECT_TRUE(runUntil([&] { return shows(x, y); }, 1000)) << x << "," << y << " left unpainted";
            frame->close();
            ASSERT_TRUE(runUntil([&] { return client->children(parent).empty(); }));
        }
    }
}

// A program's own window carries what desktops match to its launcher and use to end it; a
// plug-in's window inside its host's carries none of it, as it is no program's window.
TEST_F(X11Fixture, OnlyATopLevelWindowCarriesTheProgramsNames)
{
    platform->setTopLevelNames({"Brakm\xC3\xB6r", "brakmor", "Brakmor"});
    const XID parent = client->makeWindow(0, 0, 200, 100);
    auto* embedded = new CFrame(CRect(0, 0, 100, 50), nullptr);
    ASSERT_TRUE(embedded->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
    auto* topLevel = new CFrame(CRect(0, 0, 100, 50), nullptr);
    ASSERT_TRUE(topLevel->open(nullptr, PlatformType::kDefaultNative));
    const XID inside = dynamic_cast<X11::Frame*>(embedded->getPlatformFrame())->getWindow();
    const XID own = dynamic_cast<X11::Frame*>(topLevel->getPlatformFrame())->getWindow();
    client->sync();

    const auto cls = client->property(own, "WM_CLASS");
    EXPECT_EQ(cls.value, std::string("brakmor\0Brakmor\0", 16));
    EXPECT_EQ(cls.type, "STRING");
    const auto name = client->property(own, "_NET_WM_NAME");
    EXPECT_EQ(name.value, "Brakm\xC3\xB6r");
    EXPECT_EQ(name.type, "UTF8_STRING");
    EXPECT_EQ(client->property(own, "_NET_WM_PID").value, std::to_string(getpid()));
    EXPECT_EQ(client->property(own, "_NET_WM_PID").type, "CARDINAL");
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(client->property(own, "WM_CLIENT_MACHINE").value, host) << "the machine the process id belongs to";
    EXPECT_FALSE(client->property(own, "WM_NAME").value.empty());
    for (const char* property : {"WM_CLASS", "_NET_WM_NAME", "_NET_WM_PID", "WM_CLIENT_MACHINE", "WM_NAME"})
        EXPECT_TRUE(client->property(inside, property).value.empty()) << property;
    embedded->close();
    topLevel->close();
    platform->setTopLevelNames({});
}

TEST_F(X11Fixture, TopLevelWindowOfItsOwn)
{
    auto* frame = new CFrame(CRect(0, 0, 120, 80), nullptr);
    frame->setBackgroundColor(CColor(0, 0, 255));
    ASSERT_TRUE(frame->open(nullptr, PlatformType::kDefaultNative));
    ASSERT_EQ(platform->openFrames(), 1u);
    EXPECT_FALSE(frame->open(nullptr)) << "a frame opens once";
    auto* window = dynamic_cast<X11::Frame*>(frame->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isTopLevel());
    ASSERT_TRUE(runUntil([&] { return near(client->grab(window->getWindow()).at(60, 40), CColor(0, 0, 255)); }));

    // The window manager's close button reaches the program, which decides what to do.
    Display* d = client->getDisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window->getWindow();
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, window->getWindow(), False, NoEventMask, &e);
    XFlush(d);
    EXPECT_TRUE(runUntil([&] { return window->wasCloseRequested(); }));
    frame->close();
    EXPECT_EQ(platform->openFrames(), 0u);
    // An embedded frame needs a parent.
    auto* orphan = new CFrame(CRect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(orphan->open(nullptr, PlatformType::kX11EmbedWindowID));
    orphan->forget();
}

} // namespace brakmor::test
