/*
 * Acts as the source side of an XDND drag on a live X server, so a test can drive a drop target
 * one message at a time. The constructor interns the protocol atoms and makes an unmapped 1x1
 * window that owns XdndSelection. enter fixes the target, and position, drop and leave each send
 * one client message to it through send. Replies are read only when the test calls pump, which
 * fills the public answer fields and serves the target's data requests from the stored bytes.
 */
#include "XdndTestSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace brakmor::test {

namespace {

XID atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

} // namespace

XdndTestSource::XdndTestSource(Display* d, const std::string& type, std::string bytes)
    : display(d),
      offered(atom(d, type.c_str())),
      data(std::move(bytes)),
      aware(atom(d, "XdndAware")),
      enterType(atom(d, "XdndEnter")),
      positionType(atom(d, "XdndPosition")),
      statusType(atom(d, "XdndStatus")),
      leaveType(atom(d, "XdndLeave")),
      dropType(atom(d, "XdndDrop")),
      finishedType(atom(d, "XdndFinished")),
      selection(atom(d, "XdndSelection")),
      actionCopy(atom(d, "XdndActionCopy"))
{
    // Never mapped: it only owns the selection and hears the answers.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    // XSync waits until the server holds both the window and the ownership, so a target that
    // requests XdndSelection right after construction finds this window as the owner.
    XSync(display, False);
}

XdndTestSource::~XdndTestSource()
{
    XDestroyWindow(display, window);
    // Syncing makes the destroy reach the server before the caller can close the display.
    XSync(display, False);
}

XID XdndTestSource::targetAt(int rootX, int rootY) const
{
    const Window root = DefaultRootWindow(display);
    Window current = root;
    // Each step moves to the child of the current window that contains the point, and the walk
    // returns the first window with a non-empty XdndAware property, so the outermost aware window
    // wins; 32 levels bound the walk.
    for (int depth = 0; depth < 32; ++depth) {
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child) || child == None)
            return 0;
        current = child;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(display, current, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &bytes) ==
                Success &&
            bytes) {
            XFree(bytes);
            if (count > 0)
                return current;
        }
    }
    return 0;
}

void XdndTestSource::send(XID type, long l1, long l2, long l3, long l4)
{
    statusCame = accepted = finished = finishedAccepted = false;
    statusAction = finishedAction = 0;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    // XDND puts the source window in the first data word, and pump checks the same word of a reply
    // against the current target.
    e.xclient.data.l[0] = long(window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
}

void XdndTestSource::enter(XID to)
{
    target = to;
    // Version 5 goes in the top byte of the second word and the single offered type goes in the
    // third; the low bits stay 0, which tells the target there is no longer type list to fetch.
    send(enterType, 5L << 24, long(offered), 0, 0);
}

void XdndTestSource::position(int rootX, int rootY)
{
    // The root point is packed as x in the high 16 bits and y in the low 16, so (100, 200) gives
    // 100 * 65536 + 200 = 6553800; copy is the only action offered.
    send(positionType, 0, long(rootX) << 16 | (rootY & 0xFFFF), CurrentTime, long(actionCopy));
}

void XdndTestSource::drop()
{
    send(dropType, 0, CurrentTime, 0, 0);
}

void XdndTestSource::leave()
{
    send(leaveType, 0, 0, 0, 0);
}

void XdndTestSource::pump()
{
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ClientMessage && e.xclient.window == window && XID(e.xclient.data.l[0]) == target) {
            if (e.xclient.message_type == statusType) {
                statusCame = true;
                accepted = (e.xclient.data.l[1] & 1) != 0;
                statusAction = XID(e.xclient.data.l[4]);
            } else if (e.xclient.message_type == finishedType) {
                finished = true;
                finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
                finishedAction = XID(e.xclient.data.l[2]);
            }
        } else if (e.type == SelectionRequest && e.xselectionrequest.selection == selection) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            ++dataRequests;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            // The property is filled only for the offered type and a named property; otherwise the
            // reply keeps property None, which tells the requestor that the conversion failed.
            if (r.target == offered && r.property != None) {
                XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(display, r.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
    }
}

} // namespace brakmor::test
