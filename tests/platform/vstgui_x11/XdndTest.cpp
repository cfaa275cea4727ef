// Drag and drop with other X11 clients: a file manager's drop of file paths onto the frame,
// and a drag of a file path out of the frame onto another client's window.
#include "TestViews.h"
#include "X11Fixture.h"
#include "Xdnd.h"
#include "XdndTestSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace VSTGUI;

namespace brakmor::test {

namespace {

XID atom(Display* d, const char* name)
{
    // Passing False creates a missing atom, so the id is always usable in a message.
    return XInternAtom(d, name, False);
}

void sendMessage(Display* d, XID to, XID type, long l0, long l1, long l2, long l3, long l4)
{
    // Builds a 32-bit client message of five longs; with no event mask it goes to the client that
    // created the window, and the flush sends it at once.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// Records what reaches the panel: counts of enters and leaves and, at the drop, its point and the
// items sorted into file paths and texts.
struct Drops : IDropTarget {
    DragOperation onDragEnter(DragEventData) override
    {
        ++enters;
        return DragOperation::Copy;
    }
    DragOperation onDragMove(DragEventData) override { return DragOperation::Move; }
    void onDragLeave(DragEventData) override { ++leaves; }
    bool onDrop(DragEventData data) override
    {
        point = data.pos;
        for (uint32_t i = 0; i < data.drag->getCount(); ++i) {
            const void* buffer = nullptr;
            IDataPackage::Type type;
            data.drag->getData(i, buffer, type);
            if (type == IDataPackage::kFilePath)
                paths.push_back(static_cast<const char*>(buffer));
            else
                texts.push_back(static_cast<const char*>(buffer));
        }
        // The result tells the source whether the drop was taken; tests set loads to choose it.
        return loads;
    }
    // Whether the dropped data loads; known only once it is there.
    bool loads = true;
    int enters = 0;
    int leaves = 0;
    CPoint point;
    std::vector<std::string> paths;
    std::vector<std::string> texts;
};

// Starts a drag of one file path when moved with the button held.
class DragOut : public CView {
public:
    explicit DragOut(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult onMouseMoved(CPoint&, const CButtonState& buttons) override
    {
        // Only the first move with the left button held starts a drag; later moves do nothing.
        if (started || !buttons.isLeftButton())
            return kMouseEventHandled;
        // The name holds non-ASCII bytes, which the drag-out test expects percent-encoded as
        // %C3%A9.
        static const char path[] = "/tmp/Bass line \xC3\xA9.mid";
        // sizeof counts the terminating zero, so it goes into the data too.
        auto* source = new CDropSource(path, sizeof path, IDataPackage::kFilePath);
        started = getFrame()->doDragAndDrop(source);
        source->forget();
        return kMouseEventHandled;
    }
    bool started = false;
};

class XdndTest : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // After a skipped or failed fixture set-up the client cannot be used, so nothing more is
        // built.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The parent sits at the root's origin, so frame coordinates equal root coordinates.
        parent = client->makeWindow(0, 0, 300, 200);
        frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
        frame->setBackgroundColor(CColor(200, 200, 200));
        // The panel covers 50..250 by 50..150 of the frame and is its only drop target.
        panel = new CViewContainer(CRect(50, 50, 250, 150));
        panel->setBackgroundColor(CColor(90, 90, 160));
        panel->setDropTarget(&drops);
        frame->addView(panel);
        ASSERT_TRUE(frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID));
        // The frame's own window shows up as the parent's only child once created; drops are aimed
        // at it.
        ASSERT_TRUE(runUntil([&] { return client->children(parent).size() == 1; }));
        window = client->children(parent)[0];
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        X11Fixture::TearDown();
    }

    XID parent = 0;
    XID window = 0;
    CFrame* frame = nullptr;
    CViewContainer* panel = nullptr;
    Drops drops;
};

} // namespace

TEST(UriList, PathsAreDecodedAndOnlyLocalFilesArePaths)
{
    using VSTGUI::X11::parseUriList;
    auto items = parseUriList("# comment\r\nfile:///home/me/My%20Pattern%C3%A9.303\r\nfile://localhost/tmp/a.pat\r\n"
                              "file://otherhost/tmp/b.303\r\nhttp://example.org/x\r\nfile:///bad%00zero\r\n\r\n");
    // The comment line and the empty last line yield no items, leaving five.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[0].isPath);
    EXPECT_EQ(items[0].text, "/home/me/My Pattern\xC3\xA9.303");
    EXPECT_TRUE(items[1].isPath);
    EXPECT_EQ(items[1].text, "/tmp/a.pat");
    EXPECT_FALSE(items[2].isPath) << "a file on another machine";
    EXPECT_FALSE(items[3].isPath);
    EXPECT_FALSE(items[4].isPath) << "a zero inside a path";
    // A space becomes %20, a percent sign %25, and each line ends with CR LF.
    EXPECT_EQ(VSTGUI::X11::makeUriList({"/tmp/a b%.mid"}), "file:///tmp/a%20b%25.mid\r\n");
    // Four raw bytes with zeros and a bare percent must parse to at most one item.
    EXPECT_TRUE(parseUriList(std::string("\0\0\xFF%", 4)).size() <= 1);
}

TEST_F(XdndTest, AFileManagersDropReachesTheDropTarget)
{
    XdndTestSource source(client->getDisplay(), "text/uri-list",
                          "file:///tmp/My%20Pattern%C3%A9.303\r\nfile:///tmp/bank.b303\r\n");
    auto pump = [&] { source.pump(); };
    int ox = 0, oy = 0;
    client->origin(window, ox, oy);
    // Confirms the frame's window is what lies under the point, so the source's messages go to it.
    ASSERT_EQ(source.targetAt(ox + 10, oy + 10), window);
    // Outside the panel: no drop target there, the frame refuses.
    source.enter(window);
    // Frame point 10,10 lies outside the panel.
    source.position(ox + 10, oy + 10);
    ASSERT_TRUE(runUntil([&] { return source.statusCame; }, 3000, pump));
    EXPECT_FALSE(source.accepted);
    // Over the panel: taken.
    source.position(ox + 100, oy + 80);
    ASSERT_TRUE(runUntil([&] { return source.statusCame; }, 3000, pump));
    EXPECT_TRUE(source.accepted);
    EXPECT_EQ(drops.enters, 1);
    source.drop();
    ASSERT_TRUE(runUntil([&] { return source.finished; }, 3000, pump));
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_EQ(drops.paths, (std::vector<std::string>{"/tmp/My Pattern\xC3\xA9.303", "/tmp/bank.b303"}));
    EXPECT_EQ(drops.point, CPoint(100, 80)) << "in the panel's parent's coordinates";
}

// A file list is welcome while it moves, as its files are not known before the drop; what the
// target makes of them at the drop is what the source hears: a file manager reports a copy
// only when one took place.
TEST_F(XdndTest, TheDropsFinishSaysWhetherTheTargetTookTheFiles)
{
    XdndTestSource source(client->getDisplay(), "text/uri-list", "file:///tmp/notes.txt\r\n");
    auto pump = [&] { source.pump(); };
    int ox = 0, oy = 0;
    client->origin(window, ox, oy);
    // Both rounds run the same enter, position and drop; only what onDrop returns differs.
    for (bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "the file loads" : "the file loads nothing");
        drops.loads = loads;
        drops.paths.clear();
        source.enter(window);
        source.position(ox + 100, oy + 80);
        ASSERT_TRUE(runUntil([&] { return source.statusCame; }, 3000, pump));
        EXPECT_TRUE(source.accepted);
        EXPECT_EQ(source.statusAction, source.copyAction());
        source.drop();
        ASSERT_TRUE(runUntil([&] { return source.finished; }, 3000, pump));
        EXPECT_EQ(drops.paths, std::vector<std::string>{"/tmp/notes.txt"}) << "the target saw the files";
        EXPECT_EQ(source.finishedAccepted, loads);
        // A refused drop finishes with action 0, a taken one with the copy action.
        EXPECT_EQ(source.finishedAction, loads ? source.copyAction() : 0u);
    }
}

TEST_F(XdndTest, ADragOutOffersTheFileToAnotherClient)
{
    auto* dragger = new DragOut(CRect(10, 10, 40, 40));
    frame->addView(dragger);
    Display* d = client->getDisplay();
    // A top-level window at root 500,100, 200 by 200, outside the 300 by 200 frame, stands for
    // another client's target.
    const XID target = client->makeWindow(500, 100, 200, 200, 0, 0x00AA00);
    long version = 5;
    // XdndAware version 5 marks the window as taking XDND drops, so the drag source talks to it.
    XChangeProperty(d, target, atom(d, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    XSync(d, False);

    bool entered = false, offersUris = false, dropped = false;
    std::string received;
    XID sourceWindow = 0;
    // pump plays a minimal XDND target on the client's connection, which created the target window
    // and so receives what is sent to it.
    auto pump = [&] {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == atom(d, "XdndEnter")) {
                entered = true;
                sourceWindow = XID(e.xclient.data.l[0]);
                // In XdndEnter, l[0] is the source window and l[2] the first offered type.
                offersUris = XID(e.xclient.data.l[2]) == atom(d, "text/uri-list");
            } else if (e.type == ClientMessage && e.xclient.message_type == atom(d, "XdndPosition")) {
                // Each position gets accept flag 1 and the copy action, so the source lets the
                // drop happen.
                sendMessage(d, sourceWindow, atom(d, "XdndStatus"), long(target), 1, 0, 0,
                            long(atom(d, "XdndActionCopy")));
            } else if (e.type == ClientMessage && e.xclient.message_type == atom(d, "XdndDrop")) {
                dropped = true;
                // The drop's timestamp from l[2] ties the conversion to the selection the source
                // owns for this drag.
                XConvertSelection(d, atom(d, "XdndSelection"), atom(d, "text/uri-list"), atom(d, "TEST_DROP"), target,
                                  Time(e.xclient.data.l[2]));
                XFlush(d);
            } else if (e.type == SelectionNotify && e.xselection.property != None) {
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* bytes = nullptr;
                // Passing True deletes the property as it is read.
                XGetWindowProperty(d, target, e.xselection.property, 0, 4096, True, AnyPropertyType, &type, &format,
                                   &count, &after, &bytes);
                if (bytes) {
                    received.assign(reinterpret_cast<char*>(bytes), count);
                    XFree(bytes);
                }
                sendMessage(d, sourceWindow, atom(d, "XdndFinished"), long(target), 1, long(atom(d, "XdndActionCopy")),
                            0, 0);
            }
        }
    };

    // Root 20,20 is frame 20,20, inside the dragger's 10..40 square.
    client->moveTo(20, 20);
    runFor(50, pump);
    client->press();
    runFor(50, pump);
    // This move with the button held starts the drag in DragOut.
    client->moveTo(30, 30);
    ASSERT_TRUE(runUntil([&] { return dragger->started; }, 3000, pump));
    // Root 600,200 lies inside the target window.
    client->moveTo(600, 200);
    runFor(50, pump);
    client->moveTo(610, 210);
    ASSERT_TRUE(runUntil([&] { return entered; }, 3000, pump));
    // Waiting before the release gives the target's status time to reach the source.
    runFor(100, pump);
    client->release();
    ASSERT_TRUE(runUntil([&] { return !received.empty(); }, 3000, pump));
    EXPECT_TRUE(offersUris);
    EXPECT_TRUE(dropped);
    // The space and the non-ASCII bytes of the path arrive percent-encoded.
    EXPECT_EQ(received, "file:///tmp/Bass%20line%20%C3%A9.mid\r\n");
}

} // namespace brakmor::test
