/*
 * Wraps one Xlib connection so tests can act as host and user toward the code under test. It
 * creates and maps plain windows to embed into, and queries the window tree, sizes, positions and
 * properties. It injects pointer and key input through XTest and reads window contents back into a
 * Screenshot of 0xRRGGBB values, which cairo can save as PNG. Windows made here are listed so the
 * destructor can destroy those still alive before closing the connection. Input calls only flush,
 * so callers must wait for their effects, while window creation and destruction sync before
 * returning.
 */
#include "X11TestClient.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <filesystem>

namespace brakmor::test {

VSTGUI::CColor Screenshot::at(int x, int y) const
{
    // A point off the image gives transparent black, so a probe past the edge never reads out of
    // range.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return VSTGUI::CColor(0, 0, 0, 0);
    uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    // 0x5A5AA0 splits into red 0x5A, green 0x5A and blue 0xA0, always opaque.
    return VSTGUI::CColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
}

bool Screenshot::writePNG(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    // RGB24 keeps each pixel in a native 32-bit word with the top byte unused, so 0xRRGGBB values
    // copy over unchanged.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are addressed through the stride, which may be wider than width times four.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixels[size_t(y) * size_t(width) + size_t(x)];
    // After writing straight into the surface's data, marking it dirty makes cairo use the new
    // pixels when it encodes.
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

X11TestClient::X11TestClient(const std::string& name) : display(XOpenDisplay(name.c_str())) {}

X11TestClient::~X11TestClient()
{
    if (!display)
        return;
    // Only windows still listed are destroyed; destroyWindow takes its window off the list first,
    // so none is destroyed twice.
    for (XID w : windows)
        XDestroyWindow(display, w);
    XCloseDisplay(display);
}

XID X11TestClient::root() const
{
    return DefaultRootWindow(display);
}

void X11TestClient::destroyWindow(XID window)
{
    std::erase(windows, window);
    XDestroyWindow(display, window);
    XSync(display, False);
}

XID X11TestClient::makeWindow(int x, int y, int w, int h, XID parent, uint32_t rgb)
{
    Window p = parent ? Window(parent) : DefaultRootWindow(display);
    Window win = XCreateSimpleWindow(display, p, x, y, unsigned(w), unsigned(h), 0, 0, rgb);
    // Without a window manager a top-level window stays where it was put.
    XSetWindowAttributes a{};
    // Only top-level windows get override-redirect; a child of a given parent stays placed by that
    // parent.
    a.override_redirect = parent ? False : True;
    XChangeWindowAttributes(display, win, CWOverrideRedirect, &a);
    XMapWindow(display, win);
    // Syncing makes the window exist and be mapped before its id is returned, so code on another
    // connection can use it at once.
    XSync(display, False);
    windows.push_back(win);
    return win;
}

std::vector<XID> X11TestClient::children(XID window) const
{
    Window rootReturn = 0, parentReturn = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<XID> result;
    // A failed query leaves the result empty; the server's list is copied, then freed.
    if (XQueryTree(display, window, &rootReturn, &parentReturn, &list, &count)) {
        result.assign(list, list + count);
        if (list)
            XFree(list);
    }
    return result;
}

bool X11TestClient::size(XID window, int& w, int& h) const
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a))
        return false;
    w = a.width;
    h = a.height;
    return true;
}

bool X11TestClient::viewable(XID window) const
{
    XWindowAttributes a{};
    return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
}

bool X11TestClient::origin(XID window, int& x, int& y) const
{
    Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

X11TestClient::Property X11TestClient::property(XID window, const char* name) const
{
    Property result;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    // The length of 1024 counts 32-bit units, so up to 4096 bytes are read; a failed read or no
    // data returns an empty Property.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &bytes) != Success ||
        !bytes)
        return result;
    if (format == 8)
        result.value.assign(reinterpret_cast<char*>(bytes), count);
    else if (format == 32 && count > 0)
        result.value = std::to_string(*reinterpret_cast<long*>(bytes));
    XFree(bytes);
    if (char* typeName = type != None ? XGetAtomName(display, type) : nullptr) {
        result.type = typeName;
        XFree(typeName);
    }
    return result;
}

void X11TestClient::moveTo(int rootX, int rootY)
{
    // The flush only sends the request; the pointer moves when the server handles it.
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XFlush(display);
}

void X11TestClient::press(unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
}

void X11TestClient::release(unsigned button)
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

void X11TestClient::key(unsigned long keysym)
{
    KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void X11TestClient::sync()
{
    XSync(display, False);
}

void X11TestClient::closeWindow(XID window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window, which is how the
    // request reaches its owner.
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

Screenshot X11TestClient::grab(XID window) const
{
    Screenshot shot;
    int w = 0, h = 0;
    if (!viewable(window) || !size(window, w, h))
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.width = w;
    shot.height = h;
    shot.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shot.pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

std::string outputPath(const std::string& name)
{
    // The folder is made on each call, so any test may write first; this overload reports failure
    // by throwing.
    std::filesystem::create_directories(BRAKMOR_TEST_OUTPUT);
    return std::string(BRAKMOR_TEST_OUTPUT) + "/" + name;
}

} // namespace brakmor::test
