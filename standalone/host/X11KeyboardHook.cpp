#include "X11KeyboardHook.h"

#include "StandaloneHost.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

X11KeyboardHook::X11KeyboardHook(StandaloneHost& h, VSTGUI::X11::IRunLoop& runLoop, const char* name)
    : host(h), loop(runLoop), displayName(name ? name : "")
{
}

X11KeyboardHook::~X11KeyboardHook()
{
    remove();
}

bool X11KeyboardHook::install()
{
    if (display)
        return true;
    display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    altDown.reset();
    if (!loop.registerEventHandler(ConnectionNumber(display), this)) {
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    return true;
}

void X11KeyboardHook::remove()
{
    if (!display)
        return;
    loop.unregisterEventHandler(this);
    XCloseDisplay(display);
    display = nullptr;
}

int X11KeyboardHook::virtualKeyOf(unsigned long symbol, unsigned long shifted)
{
    auto plain = [](unsigned long s) -> int {
        if (s >= XK_a && s <= XK_z)
            return int(s - XK_a) + 'A';
        if (s >= XK_A && s <= XK_Z)
            return int(s - XK_A) + 'A';
        if (s >= XK_0 && s <= XK_9)
            return int(s - XK_0) + '0';
        if (s == XK_comma)
            return 188;
        if (s == XK_period)
            return 190;
        return 0;
    };
    if (int vk = plain(symbol))
        return vk;
    // Layouts whose number row gives digits only with Shift still have digit keys there.
    if (shifted >= XK_0 && shifted <= XK_9)
        return int(shifted - XK_0) + '0';
    return 0;
}

void X11KeyboardHook::onEvent()
{
    if (!display)
        return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const bool release = cookie->evtype == XI_RawKeyRelease;
            const auto keycode = KeyCode(raw->detail);
            const KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
            if (symbol == XK_Alt_L || symbol == XK_Alt_R || symbol == XK_Meta_L || symbol == XK_Meta_R) {
                altDown.set(keycode, !release);
            } else if (int vk = virtualKeyOf(symbol, XkbKeycodeToKeysym(display, keycode, 0, 1))) {
                host.onComputerKey(release ? 1 : 0, vk, altDown.any());
            }
        }
        XFreeEventData(display, cookie);
    }
}
