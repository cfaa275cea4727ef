#include "X11Frame.h"

#include "X11Platform.h"
#include "Xdnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace VSTGUI::X11 {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 4;

int32_t modifiersOf(unsigned int state)
{
    int32_t m = 0;
    if (state & ShiftMask)
        m |= kShift;
    if (state & ControlMask)
        m |= kControl;
    if (state & Mod1Mask)
        m |= kAlt;
    return m;
}

uint32_t utf8Decode(const char* s, int n)
{
    auto b = [&](int i) { return static_cast<unsigned char>(s[i]); };
    if (n <= 0)
        return 0;
    if (b(0) < 0x80)
        return b(0);
    if ((b(0) & 0xE0) == 0xC0 && n >= 2)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if ((b(0) & 0xF0) == 0xE0 && n >= 3)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if ((b(0) & 0xF8) == 0xF0 && n >= 4)
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return 0;
}

uint8_t virtualKeyOf(KeySym sym)
{
    // clang-format off
    switch (sym) {
    case XK_BackSpace: return VKEY_BACK;
    case XK_Tab: return VKEY_TAB;
    case XK_Return: case XK_KP_Enter: return VKEY_RETURN;
    case XK_Escape: return VKEY_ESCAPE;
    case XK_space: return VKEY_SPACE;
    case XK_Page_Up: return VKEY_PAGEUP;
    case XK_Page_Down: return VKEY_PAGEDOWN;
    case XK_End: return VKEY_END;
    case XK_Home: return VKEY_HOME;
    case XK_Left: return VKEY_LEFT;
    case XK_Up: return VKEY_UP;
    case XK_Right: return VKEY_RIGHT;
    case XK_Down: return VKEY_DOWN;
    case XK_Delete: return VKEY_DELETE;
    default: return 0;
    }
    // clang-format on
}

// Window managers read these when the window is mapped. _NET_WM_PID lets a desktop end a
// program that hangs, and counts only beside the machine it names.
void nameTopLevel(Display* display, Window window, const TopLevelNames& names)
{
    XStoreName(display, window, names.title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.title.data()), int(names.title.size()));
    if (!names.resName.empty() || !names.resClass.empty()) {
        std::string resName = names.resName;
        std::string resClass = names.resClass;
        XClassHint hint{resName.data(), resClass.data()};
        XSetClassHint(display, window, &hint);
    }
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0 && host[0]) {
        char* list[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(list, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
            const long pid = long(getpid());
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
    }
}

} // namespace

Frame::Frame(Platform& p, IPlatformFrameCallback* f, const CRect& size, XID parent)
    : platform(p),
      frame(f),
      display(p.getDisplay()),
      width(std::max(1, int(std::lround(size.getWidth())))),
      height(std::max(1, int(std::lround(size.getHeight())))),
      topLevel(parent == 0)
{
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    Window parentWindow = topLevel ? RootWindow(display, screen) : Window(parent);
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display, parentWindow, &parentAttributes))
        return;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // No background: the server never clears what we paint, so nothing flickers.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    window = XCreateWindow(display, parentWindow, 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity, &attributes);
    if (!window)
        return;
    XWindowAttributes own{};
    XGetWindowAttributes(display, window, &own);
    depth = own.depth;
    visual = own.visual;
    gc = XCreateGC(display, window, 0, nullptr);
    // 24-bit true colour, as almost every X server has: our image's pixels fit it unchanged.
    directCopy = (depth == 24 || depth == 32) && own.visual->red_mask == 0xFF0000 && own.visual->green_mask == 0xFF00 &&
                 own.visual->blue_mask == 0xFF && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

    // Hosts that embed by XEmbed look for this before they show the window.
    Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    long info[2] = {0, 1};
    XChangeProperty(display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    if (topLevel) {
        Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        if (!platform.getTopLevelNames().title.empty())
            nameTopLevel(display, window, platform.getTopLevelNames());
    }
    makeBackBuffer();
    invalidArea = CRect(0, 0, width, height);
    dropTarget = std::make_unique<DropTarget>(display, window, frame);
    platform.addFrame(window, this);
    XMapWindow(display, window);
    mapped = true;
    XFlush(display);
}

Frame::~Frame()
{
    dragSource.reset();
    dropTarget.reset();
    if (!window)
        return;
    freeBackBuffer();
    if (gc)
        XFreeGC(display, static_cast<GC>(gc));
    XDestroyWindow(display, window);
    XFlush(display);
    // Last: the connection may close with the last window.
    platform.removeFrame(window);
}

void Frame::makeBackBuffer()
{
    // Views draw into an image of our own; only finished pictures are copied to the window,
    // and no glyph or picture of ours lives on the server.
    if (backSurface)
        cairo_surface_destroy(backSurface);
    backSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (directCopy)
        return;
    if (windowSurface) {
        cairo_xlib_surface_set_size(windowSurface, width, height);
    } else {
        windowSurface = cairo_xlib_surface_create(display, window, static_cast<Visual*>(visual), width, height);
        platform.keepCairoDevice(cairo_surface_get_device(windowSurface));
    }
}

void Frame::freeBackBuffer()
{
    if (windowSurface) {
        cairo_surface_finish(windowSurface);
        cairo_surface_destroy(windowSurface);
        windowSurface = nullptr;
    }
    if (backSurface) {
        cairo_surface_destroy(backSurface);
        backSurface = nullptr;
    }
}

bool Frame::getSize(CRect& size) const
{
    size = CRect(0, 0, width, height);
    return true;
}

bool Frame::setSize(const CRect& newSize)
{
    const int w = int(std::lround(newSize.getWidth()));
    const int h = int(std::lround(newSize.getHeight()));
    if (w <= 0 || h <= 0 || !window)
        return false;
    if (w == width && h == height)
        return true;
    width = w;
    height = h;
    if (topLevel) {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    makeBackBuffer();
    // Everything is new: paint it all, and make sure the server hears of it now.
    invalidRect(CRect(0, 0, width, height));
    XFlush(display);
    return true;
}

bool Frame::invalidRect(const CRect& rect)
{
    if (!window)
        return false;
    CRect r(rect);
    r.makeIntegral();
    r.bound(CRect(0, 0, width, height));
    if (r.isEmpty())
        return true;
    invalidArea.unite(r);
    // The paint happens in the event loop, however the request came (a timer, a host call).
    platform.wake();
    return true;
}

void Frame::paintNow()
{
    // Until the server first exposes the window, what we paint is lost: the views wait for it.
    if (!exposed || !backSurface)
        return;
    CRect painted;
    if (!invalidArea.isEmpty()) {
        painted = invalidArea;
        invalidArea = CRect();
        paint(painted);
    }
    std::vector<CRect> lost;
    lost.swap(exposedAreas);
    for (CRect area : lost) {
        area.bound(CRect(0, 0, width, height));
        // What the views just painted went to the window with it.
        if (!area.isEmpty() && CRect(area).bound(painted) != area)
            present(area);
    }
}

void Frame::paint(const CRect& area)
{
    cairo_t* cr = cairo_create(backSurface);
    frame->platformDrawRect(cr, area);
    cairo_destroy(cr);
    cairo_surface_flush(backSurface);
    present(area);
}

void Frame::present(const CRect& area)
{
    if (directCopy) {
        // The image's pixels are the window's own format: hand them over as they are.
        XImage* image = XCreateImage(display, static_cast<Visual*>(visual), unsigned(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(backSurface)),
                                     unsigned(width), unsigned(height), 32,
                                     cairo_image_surface_get_stride(backSurface));
        if (image) {
            image->byte_order = LSBFirst;
            XPutImage(display, window, static_cast<GC>(gc), image, int(area.left), int(area.top), int(area.left),
                      int(area.top), unsigned(area.getWidth()), unsigned(area.getHeight()));
            image->data = nullptr; // the surface's
            XDestroyImage(image);
        }
    } else {
        cairo_t* out = cairo_create(windowSurface);
        cairo_set_operator(out, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(out, backSurface, 0, 0);
        cairo_rectangle(out, area.left, area.top, area.getWidth(), area.getHeight());
        cairo_fill(out);
        cairo_destroy(out);
        cairo_surface_flush(windowSurface);
    }
    XFlush(display);
}

void Frame::addExposedArea(const CRect& area)
{
    // A few rectangles at a time (an uncovered corner is two strips); more become one.
    constexpr size_t kMostAreas = 8;
    for (const CRect& a : exposedAreas) {
        if (CRect(area).bound(a) == area)
            return;
    }
    if (exposedAreas.size() < kMostAreas) {
        exposedAreas.push_back(area);
        return;
    }
    CRect all(area);
    for (const CRect& a : exposedAreas)
        all.unite(a);
    exposedAreas.assign(1, all);
}

CButtonState Frame::buttonState(unsigned int state, unsigned int button) const
{
    int32_t b = modifiersOf(state);
    if (button == Button1 || (button == 0 && (state & Button1Mask)))
        b |= kLButton;
    if (button == Button2 || (button == 0 && (state & Button2Mask)))
        b |= kMButton;
    if (button == Button3 || (button == 0 && (state & Button3Mask)))
        b |= kRButton;
    return CButtonState(b);
}

void Frame::keyEvent(XEvent& e, bool down)
{
    char text[16] = {};
    KeySym sym = NoSymbol;
    int n = XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
    VstKeyCode key;
    key.virt = virtualKeyOf(sym);
    if (!key.virt)
        key.character = int32_t(utf8Decode(text, n));
    if (e.xkey.state & ShiftMask)
        key.modifier |= MODIFIER_SHIFT;
    if (e.xkey.state & ControlMask)
        key.modifier |= MODIFIER_CONTROL;
    if (e.xkey.state & Mod1Mask)
        key.modifier |= MODIFIER_ALTERNATE;
    if (!key.virt && !key.character)
        return;
    if (down)
        frame->platformOnKeyDown(key);
    else
        frame->platformOnKeyUp(key);
}

// The drop happens later on the run loop: a started drag counts as copied.
DragResult Frame::doDrag(IDataPackage* source, const CPoint&, CBitmap*)
{
    if (!window || !source || dragSource)
        return kDragError;
    std::vector<std::string> paths, texts;
    for (uint32_t i = 0; i < source->getCount(); ++i) {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        uint32_t size = source->getData(i, buffer, type);
        if (!buffer || size == 0)
            continue;
        std::string s(static_cast<const char*>(buffer), size);
        // Paths and texts carry their terminating zero.
        s = s.substr(0, s.find('\0'));
        if (type == IDataPackage::kFilePath && !s.empty())
            paths.push_back(s);
        else if (type == IDataPackage::kText)
            texts.push_back(s);
    }
    if (paths.empty() && texts.empty())
        return kDragError;
    dragSource = std::make_unique<DragSource>(display, window, paths, texts);
    if (!dragSource->start()) {
        dragSource.reset();
        return kDragError;
    }
    return kDragCopied;
}

void Frame::handleEvent(XEvent& e)
{
    if (dragSource && e.type == ButtonPress) {
        // A target that never finished the last drop: give up on it.
        dragSource.reset();
    }
    if (dragSource) {
        bool used = dragSource->handle(e);
        if (dragSource->isDone())
            dragSource.reset();
        if (used)
            return;
    }
    if (dropTarget && dropTarget->handle(e))
        return;
    switch (e.type) {
    case Expose:
        // The back buffer holds the picture wherever nothing is invalid: what the server lost
        // is copied again, and the views paint only what has changed. The two strips that
        // growing the window uncovers would otherwise merge into all of it, painted twice.
        exposed = true;
        addExposedArea(CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height));
        break;
    case ConfigureNotify:
        // A window manager that sizes the top-level window: follow it. An embedded window's
        // size comes from us alone (the host asks through the view).
        if (topLevel && (e.xconfigure.width != width || e.xconfigure.height != height)) {
            width = std::max(1, e.xconfigure.width);
            height = std::max(1, e.xconfigure.height);
            makeBackBuffer();
            invalidArea = CRect(0, 0, width, height);
        }
        break;
    case ButtonPress: {
        const unsigned int button = e.xbutton.button;
        const CPoint where(e.xbutton.x, e.xbutton.y);
        if (button >= 4 && button <= 7) {
            const float distance = (button == 4 || button == 6) ? 1.f : -1.f;
            const CMouseWheelAxis axis = button <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX;
            // With Shift a vertical wheel scrolls across, as elsewhere on the desktop.
            frame->platformOnMouseWheel(where, axis, distance, buttonState(e.xbutton.state, 0));
            break;
        }
        CButtonState state = buttonState(e.xbutton.state & ~(Button1Mask | Button2Mask | Button3Mask), button);
        if (button == lastPressButton && e.xbutton.time - lastPressTime <= kDoubleClickMs &&
            std::abs(e.xbutton.x - lastPressX) <= kDoubleClickDistance &&
            std::abs(e.xbutton.y - lastPressY) <= kDoubleClickDistance) {
            state = CButtonState(state | kDoubleClick);
            lastPressButton = 0;
        } else {
            lastPressButton = button;
            lastPressTime = e.xbutton.time;
            lastPressX = e.xbutton.x;
            lastPressY = e.xbutton.y;
        }
        CPoint p(where);
        frame->platformOnMouseDown(p, state);
        break;
    }
    case ButtonRelease: {
        if (e.xbutton.button >= 4 && e.xbutton.button <= 7)
            break;
        CPoint p(e.xbutton.x, e.xbutton.y);
        frame->platformOnMouseUp(p, buttonState(e.xbutton.state & ~(Button1Mask | Button2Mask | Button3Mask),
                                                e.xbutton.button));
        break;
    }
    case MotionNotify: {
        // Only the latest position matters.
        while (XCheckTypedWindowEvent(display, window, MotionNotify, &e)) {
        }
        CPoint p(e.xmotion.x, e.xmotion.y);
        frame->platformOnMouseMoved(p, buttonState(e.xmotion.state));
        break;
    }
    case EnterNotify: {
        CPoint p(e.xcrossing.x, e.xcrossing.y);
        frame->platformOnMouseMoved(p, buttonState(e.xcrossing.state));
        break;
    }
    case LeaveNotify: {
        if (e.xcrossing.mode != NotifyNormal)
            break;
        CPoint p(e.xcrossing.x, e.xcrossing.y);
        frame->platformOnMouseExited(p, buttonState(e.xcrossing.state));
        break;
    }
    case KeyPress:
        keyEvent(e, true);
        break;
    case KeyRelease:
        keyEvent(e, false);
        break;
    case ClientMessage:
        if (topLevel && Atom(e.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", False))
            closeRequested = true;
        break;
    default:
        break;
    }
}

} // namespace VSTGUI::X11
