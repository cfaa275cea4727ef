#include "X11Errors.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace VSTGUI::X11 {

namespace {

// Editors of both plug-in forms may hold connections on two threads at once.
std::mutex watchedLock;
std::vector<Display*> watched;
XErrorHandler before = nullptr;
std::once_flag installed;

bool isWatched(Display* display)
{
    std::lock_guard<std::mutex> hold(watchedLock);
    return std::find(watched.begin(), watched.end(), display) != watched.end();
}

int onError(Display* display, XErrorEvent* error)
{
    const bool goneWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (goneWindow && isWatched(display)) {
        std::fprintf(stderr, "Brakmor: the window 0x%lx was destroyed under the editor (X request %d)\n",
                     error->resourceid, int(error->request_code));
        return 0;
    }
    return before ? before(display, error) : 0;
}

} // namespace

void watchErrorsOf(Display* display)
{
    // Once per process: a handler set by the host before stays the one all other errors reach.
    std::call_once(installed, [] { before = XSetErrorHandler(onError); });
    std::lock_guard<std::mutex> hold(watchedLock);
    watched.push_back(display);
}

void forgetErrorsOf(Display* display)
{
    std::lock_guard<std::mutex> hold(watchedLock);
    std::erase(watched, display);
}

} // namespace VSTGUI::X11
