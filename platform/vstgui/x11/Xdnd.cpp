/*
 * Carries drag and drop between the frame's window and other X clients using the XDND messages and
 * the XdndSelection. DropTarget marks the window as XDND-aware and answers a source's enter,
 * position, leave and drop messages. It asks the views through the frame callback, and only at the
 * drop does it fetch the selection as a uri list, which parseUriList turns into a DataPackage of
 * paths and text. DragSource takes the selection and the pointer, follows motion to the XDND-aware
 * window under the pointer, and sends it the same messages. It serves the target's selection
 * request until XdndFinished or a refused release ends the drag. Each handle() returns whether it
 * took the event.
 */
#include "Xdnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace VSTGUI::X11 {

namespace {

// Advertised in XdndAware and in XdndEnter's top byte; a target's higher version is capped to it
// in findTarget.
constexpr long kVersion = 5;

// With only_if_exists False the atom is created when the server does not know it yet.
XID atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

// Value of one hex digit of either case, for example 'b' gives 11; anything else gives -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' not followed by two hex digits stays as it is: "%2Fa%zz" becomes "/a%zz", since '2' and
// 'F' give 2*16+15 = 47 and 'z' is no digit.
std::string percentDecode(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]);
            int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Letters, digits and "/-_.~" pass unchanged; a space becomes %20 and the UTF-8 bytes 0xC3 0xA9
// become %C3%A9.
std::string percentEncode(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-_.~", c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble first, then low: 0x20 gives '2' then '0'.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The property's bytes; empty when it is missing. Read in one piece, at most 1 MB.
std::string readProperty(Display* d, XID w, XID property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    std::string result;
    // The length is counted in 32-bit units, so 1 << 18 units is the 1 MB limit; deleting on read
    // leaves no stale data for the next drop.
    if (XGetWindowProperty(d, w, property, 0, 1 << 18, True, AnyPropertyType, &type, &format, &count, &after, &bytes) ==
            Success &&
        bytes) {
        // Only 8-bit data is text; any other format gives the empty result.
        if (format == 8)
            result.assign(reinterpret_cast<char*>(bytes), count);
        XFree(bytes);
    }
    return result;
}

} // namespace

// property names the window property that the drop target's selection conversion is written into.
XdndAtoms::XdndAtoms(Display* d)
    : aware(atom(d, "XdndAware")),
      enter(atom(d, "XdndEnter")),
      position(atom(d, "XdndPosition")),
      status(atom(d, "XdndStatus")),
      leave(atom(d, "XdndLeave")),
      drop(atom(d, "XdndDrop")),
      finished(atom(d, "XdndFinished")),
      selection(atom(d, "XdndSelection")),
      typeList(atom(d, "XdndTypeList")),
      actionCopy(atom(d, "XdndActionCopy")),
      actionMove(atom(d, "XdndActionMove")),
      uriList(atom(d, "text/uri-list")),
      textPlain(atom(d, "text/plain;charset=utf-8")),
      utf8String(atom(d, "UTF8_STRING")),
      property(atom(d, "BRAKMOR_XDND_DATA"))
{
}

std::vector<UriListItem> parseUriList(const std::string& list)
{
    std::vector<UriListItem> items;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        // When the last line has no newline, end equals the size, so pos passes it and the loop
        // stops.
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 5, "file:") == 0) {
            std::string rest = line.substr(5);
            if (rest.compare(0, 2, "//") == 0) {
                size_t slash = rest.find('/', 2);
                std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
                // A file on another machine is no path here.
                if (slash == std::string::npos || (!host.empty() && host != "localhost")) {
                    items.push_back({false, line});
                    continue;
                }
                // rest keeps the path's leading '/'.
                rest = rest.substr(slash);
            }
            std::string path = percentDecode(rest);
            // A relative result or a NUL decoded from "%00" keeps the raw line as text instead of
            // a path.
            if (!path.empty() && path[0] == '/' && path.find('\0') == std::string::npos)
                items.push_back({true, path});
            else
                items.push_back({false, line});
        } else {
            items.push_back({false, line});
        }
    }
    return items;
}

std::string makeUriList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& p : paths)
        list += "file://" + percentEncode(p) + "\r\n";
    return list;
}

DataPackage::DataPackage(std::vector<UriListItem> i) : items(std::move(i)) {}

uint32_t DataPackage::getDataSize(uint32_t index) const
{
    // The size counts the terminating NUL of c_str, so "/tmp/x" gives 7; an index out of range
    // gives 0.
    return index < items.size() ? static_cast<uint32_t>(items[index].text.size() + 1) : 0;
}

IDataPackage::Type DataPackage::getDataType(uint32_t index) const
{
    if (index >= items.size())
        return kError;
    return items[index].isPath ? kFilePath : kText;
}

uint32_t DataPackage::getData(uint32_t index, const void*& buffer, Type& type) const
{
    if (index >= items.size()) {
        buffer = nullptr;
        type = kError;
        return 0;
    }
    // The buffer points into items and is valid only while this package lives.
    buffer = items[index].text.c_str();
    type = getDataType(index);
    return getDataSize(index);
}

// ---- drops on our window ----

DropTarget::DropTarget(Display* d, XID w, IPlatformFrameCallback* f) : display(d), window(w), frame(f), atoms(d)
{
    // One 32-bit value in an ATOM-typed XdndAware property; findTarget-style searches read it to
    // find the window and its version.
    long ourVersion = kVersion;
    XChangeProperty(display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&ourVersion), 1);
}

// Positions pack the root x into the high 16 bits and y into the low 16: (100 << 16) | 50 is root
// point (100, 50), then translated into this window's coordinates.
CPoint DropTarget::toWindow(long rootXY) const
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, DefaultRootWindow(display), window, int((rootXY >> 16) & 0xFFFF),
                          int(rootXY & 0xFFFF), &x, &y, &child);
    return CPoint(x, y);
}

// Bit 0 of l[1] accepts; bit 1 asks for positions even inside the empty rectangle in l[2] and
// l[3]. A refusal still sets bit 1, so further positions keep coming and a later one can accept.
void DropTarget::sendStatus(bool accept)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = source;
    e.xclient.message_type = atoms.status;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(window);
    e.xclient.data.l[1] = accept ? 1 | 2 : 2;
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 0;
    e.xclient.data.l[4] = accept ? long(atoms.actionCopy) : 0;
    XSendEvent(display, source, False, NoEventMask, &e);
    XFlush(display);
}

// l[1] bit 0 reports success and l[2] the action done, copy when accepted.
void DropTarget::sendFinished(bool accepted)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = source;
    e.xclient.message_type = atoms.finished;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(window);
    e.xclient.data.l[1] = accepted ? 1 : 0;
    e.xclient.data.l[2] = accepted ? long(atoms.actionCopy) : 0;
    XSendEvent(display, source, False, NoEventMask, &e);
    XFlush(display);
}

bool DropTarget::handle(XEvent& e)
{
    // The answer to the XConvertSelection that an accepted drop sent below.
    if (e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == atoms.selection) {
        // The drag already ended, by leave or an earlier answer: the event is taken and nothing is
        // done.
        if (!source)
            return true;
        std::string list;
        if (e.xselection.property != None)
            list = readProperty(display, window, e.xselection.property);
        DataPackage package(parseUriList(list));
        DragEventData data;
        data.drag = &package;
        data.pos = lastPoint;
        // A failed conversion (property None) gives an empty list, which refuses without asking
        // the frame.
        bool accepted = package.getCount() > 0 && frame->platformOnDrop(data);
        sendFinished(accepted);
        // Clearing source makes later messages from that drag's source fall through the check
        // further down.
        source = 0;
        entered = false;
        return true;
    }
    if (e.type != ClientMessage || e.xclient.window != window)
        return false;
    const auto& l = e.xclient.data.l;
    const XID type = e.xclient.message_type;
    // Other client messages (the window manager's) are not ours to take.
    if (type != atoms.enter && type != atoms.position && type != atoms.leave && type != atoms.drop)
        return false;
    if (type == atoms.enter) {
        source = XID(l[0]);
        // The source's protocol version is the top byte of l[1].
        version = int((unsigned long)l[1] >> 24);
        offersUris = false;
        // Bit 0 of l[1] means more than three types: the full list sits on the source's
        // XdndTypeList, read here up to 64 atoms.
        if (l[1] & 1) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* bytes = nullptr;
            if (XGetWindowProperty(display, source, atoms.typeList, 0, 64, False, XA_ATOM, &actual, &format, &count,
                                   &after, &bytes) == Success &&
                bytes) {
                if (format == 32)
                    for (unsigned long i = 0; i < count; ++i)
                        offersUris |= reinterpret_cast<Atom*>(bytes)[i] == atoms.uriList;
                XFree(bytes);
            }
        }
        // The first three offered types travel in l[2] to l[4].
        for (int i = 2; i < 5; ++i)
            offersUris |= XID(l[i]) == atoms.uriList;
        entered = false;
        // Only a position of this drag can make its drop welcome.
        accepting = false;
        return true;
    }
    // Messages from a window other than the entered source, or before any enter, are taken and
    // ignored.
    if (XID(l[0]) != source || !source)
        return true;
    if (type == atoms.position) {
        lastPoint = toWindow(l[2]);
        // Nothing but file lists is taken; other drags are refused without asking the views.
        accepting = false;
        if (offersUris) {
            // The views see no data before the drop: the selection is fetched only then.
            DataPackage none({});
            DragEventData data;
            data.drag = &none;
            data.pos = lastPoint;
            // The first position of a drag is the views' enter, each later one a move.
            DragOperation op = entered ? frame->platformOnDragMove(data) : frame->platformOnDragEnter(data);
            entered = true;
            // Whatever the views choose, the status offers only the copy action.
            accepting = op == DragOperation::Copy || op == DragOperation::Move; // X11 defines None
        }
        sendStatus(accepting);
    } else if (type == atoms.leave) {
        if (entered) {
            DragEventData data;
            data.pos = lastPoint;
            frame->platformOnDragLeave(data);
        }
        entered = false;
        source = 0;
    } else if (type == atoms.drop) {
        // A drop that no position accepted: the views get a leave and the source a failed finish
        // at once.
        if (!accepting) {
            if (entered) {
                DragEventData data;
                data.pos = lastPoint;
                frame->platformOnDragLeave(data);
            }
            sendFinished(false);
            source = 0;
            entered = false;
            return true;
        }
        // Asks the source to write the uri list to property on our window; from version 1 the drop
        // carries its timestamp in l[2].
        XConvertSelection(display, atoms.selection, atoms.uriList, atoms.property, window,
                          version >= 1 ? Time(l[2]) : CurrentTime);
        XFlush(display);
    }
    return true;
}

// ---- drags out of our window ----

DragSource::DragSource(Display* d, XID w, const std::vector<std::string>& paths, const std::vector<std::string>& texts)
    : display(d), window(w), atoms(d)
{
    // Paths take precedence: they go out as text/uri-list, otherwise the texts are joined without
    // separators as UTF-8 plain text.
    if (!paths.empty()) {
        data = makeUriList(paths);
        offeredType = atoms.uriList;
    } else {
        for (const std::string& t : texts)
            data += t;
        offeredType = atoms.textPlain;
    }
}

// Gives back the pointer grab and the selection if the drag did not finish.
DragSource::~DragSource()
{
    if (!done)
        finish();
}

// Without selection ownership no target could fetch the data, so start fails; a failed pointer
// grab does not, and grabbed keeps finish from releasing a grab never held.
bool DragSource::start()
{
    XSetSelectionOwner(display, atoms.selection, window, CurrentTime);
    if (XGetSelectionOwner(display, atoms.selection) != window)
        return false;
    grabbed = XGrabPointer(display, window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                           None, None, CurrentTime) == GrabSuccess;
    XFlush(display);
    return true;
}

// Descends from the root through the child under the point, at most 32 levels, and returns the
// first with a non-empty XdndAware. The version is capped to ours: 3 gives 3, 7 gives 5. The root
// itself is never a target.
XID DragSource::findTarget(int rootX, int rootY, int& version) const
{
    // The outermost window under the pointer that speaks XDND.
    Window root = DefaultRootWindow(display);
    Window current = root;
    for (int depth = 0; depth < 32; ++depth) {
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child) || child == None)
            return None;
        current = child;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(display, current, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &bytes) == Success &&
            bytes) {
            long v = count > 0 ? long(*reinterpret_cast<Atom*>(bytes)) : 0;
            XFree(bytes);
            if (count > 0) {
                version = int(std::min<long>(v, kVersion));
                return current;
            }
        }
    }
    return None;
}

void DragSource::sendClientMessage(XID to, XID type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &e);
}

void DragSource::sendEnter(XID to)
{
    // Version in the top byte of l[1] with bit 0 clear, since the single offered type fits in
    // l[2].
    sendClientMessage(to, atoms.enter, long(window), kVersion << 24, long(offeredType), 0, 0);
}

void DragSource::sendPosition(int rootX, int rootY, unsigned long time)
{
    // Same packing that DropTarget::toWindow unpacks: x in the high 16 bits, y in the low 16.
    sendClientMessage(target, atoms.position, long(window), 0, (long(rootX) << 16) | (rootY & 0xFFFF), long(time),
                      long(atoms.actionCopy));
}

void DragSource::sendLeave()
{
    sendClientMessage(target, atoms.leave, long(window), 0, 0, 0, 0);
}

void DragSource::sendDrop(unsigned long time)
{
    sendClientMessage(target, atoms.drop, long(window), 0, long(time), 0, 0);
}

// Sets done first, so handle takes no more events; repeated calls only repeat harmless releases.
void DragSource::finish()
{
    done = true;
    if (grabbed)
        XUngrabPointer(display, CurrentTime);
    grabbed = false;
    if (XGetSelectionOwner(display, atoms.selection) == window)
        XSetSelectionOwner(display, atoms.selection, None, CurrentTime);
    XFlush(display);
}

bool DragSource::handle(XEvent& e)
{
    if (done)
        return false;
    switch (e.type) {
    case MotionNotify: {
        // After the drop, motion is ignored while the target fetches the data and sends
        // XdndFinished.
        if (dropped)
            return true;
        int version = 0;
        XID under = findTarget(e.xmotion.x_root, e.xmotion.y_root, version);
        // On a new window under the pointer the old target gets a leave and the new one an enter,
        // and acceptance waits for its status.
        if (under != target) {
            if (target)
                sendLeave();
            target = under;
            accepted = false;
            if (target)
                sendEnter(target);
        }
        if (target)
            sendPosition(e.xmotion.x_root, e.xmotion.y_root, e.xmotion.time);
        XFlush(display);
        return true;
    }
    case ButtonRelease:
        if (dropped)
            return true;
        if (grabbed)
            XUngrabPointer(display, e.xbutton.time);
        grabbed = false;
        // A drop is sent only if the last status accepted; otherwise the target gets a leave and
        // the drag ends now.
        if (target && accepted) {
            dropped = true;
            sendDrop(e.xbutton.time);
            XFlush(display);
        } else {
            if (target)
                sendLeave();
            finish();
        }
        return true;
    case ClientMessage:
        if (e.xclient.window != window)
            return false;
        // Only the current target's status counts; bit 0 of l[1] is acceptance.
        if (e.xclient.message_type == atoms.status && XID(e.xclient.data.l[0]) == target) {
            accepted = (e.xclient.data.l[1] & 1) != 0;
            return true;
        }
        if (e.xclient.message_type == atoms.finished && XID(e.xclient.data.l[0]) == target) {
            finish();
            return true;
        }
        return false;
    case SelectionRequest: {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (r.selection != atoms.selection)
            return false;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        // Only the offered type, or UTF8_STRING for text, is served; other targets get property
        // None, a refusal.
        if (r.target == offeredType || (offeredType == atoms.textPlain && r.target == atoms.utf8String)) {
            // A request naming no property gets the data under the target atom's name.
            Atom property = r.property != None ? r.property : r.target;
            XChangeProperty(display, r.requestor, property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display, r.requestor, False, NoEventMask, &reply);
        XFlush(display);
        return true;
    }
    default:
        return false;
    }
}

} // namespace VSTGUI::X11
