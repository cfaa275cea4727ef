// The real file dialog on the private X server: zenity opens its window, the user closes it,
// and the cancel reaches the delegate without the loop ever blocking.
#include "X11Fixture.h"
#include "vstgui.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

using namespace VSTGUI;

namespace brakmor::test {

namespace {

// Counts end-of-selection notifications and records how many files the selector held when each one
// came.
struct Delegate : CBaseObject {
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (std::string(message) == CNewFileSelector::kSelectEndMessage) {
            ++ends;
            files = static_cast<CNewFileSelector*>(sender)->getNumSelectedFiles();
        }
        return kMessageNotified;
    }
    int ends = 0;
    uint32_t files = 0;
};

// Looks only at the root's direct children, so only top-level windows are found, and takes the
// first one whose name equals the title and that is viewable.
XID findWindowNamed(Display* d, const std::string& title)
{
    Window rootReturn = 0, parentReturn = 0, *list = nullptr;
    unsigned count = 0;
    XID found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parentReturn, &list, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(d, list[i], &name) && name) {
            if (title == name && XGetWindowAttributes(d, list[i], &a) && a.map_state == IsViewable)
                found = list[i];
            XFree(name);
        }
    }
    if (list)
        XFree(list);
    return found;
}

} // namespace

TEST_F(X11Fixture, ZenityOpensItsDialogAndACancelReachesTheDelegate)
{
    // The test is skipped rather than failed when no executable zenity exists at this path.
    if (::access("/usr/bin/zenity", X_OK) != 0)
        GTEST_SKIP() << "zenity is not installed (Debian package zenity)";
    ::setenv("DISPLAY", XvfbServer::shared()->display().c_str(), 1);
    // DISPLAY now names the fixture's private server, so the dialog process opens its window where
    // findWindowNamed can see it.
    CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create();
    selector->setTitle("Import acid pattern");
    selector->addFileExtension(CFileExtension("Brakmor pattern", "303"));
    ASSERT_TRUE(selector->run(&delegate));
    selector->forget();

    Display* d = client->getDisplay();
    XID dialog = 0;
    // Allows up to 20 seconds for the separate process to start and map a window with the
    // selector's title.
    ASSERT_TRUE(runUntil([&] { return (dialog = findWindowNamed(d, "Import acid pattern")) != 0; }, 20000))
        << "no dialog window appeared";
    runFor(500);
    client->grab(dialog).writePNG(outputPath("zenity-dialog.png"));
    EXPECT_EQ(delegate.ends, 0);

    // The user closes the dialog.
    client->closeWindow(dialog);
    // The cancel has to reach the delegate through the loop's own processing, as exactly one end
    // notification with no files.
    ASSERT_TRUE(runUntil([&] { return delegate.ends == 1; }, 10000));
    EXPECT_EQ(delegate.files, 0u);
    EXPECT_EQ(loop.timerCount(), 0u) << "the dialog's poll timer stopped";
}

} // namespace brakmor::test
