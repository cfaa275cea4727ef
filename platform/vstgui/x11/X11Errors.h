#pragma once
// A host may destroy the window it gave an editor on its own X connection, before it closes
// the editor or while the close is on its way. The server then answers the editor's next
// requests for that window with an error, and Xlib's default handler ends the whole process:
// the host with it. Errors of that kind on our own connections are only reported; every
// other error goes to the handler that was there before.
#include <X11/Xlib.h>

namespace VSTGUI::X11 {

// From the moment a connection is opened until just before it is closed.
void watchErrorsOf(Display* display);
void forgetErrorsOf(Display* display);

} // namespace VSTGUI::X11
