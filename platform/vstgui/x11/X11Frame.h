#pragma once
// One frame's window: a child of the host's window (or a top-level window of its own), painted
// through a back buffer so that no half-drawn state ever shows, with mouse, wheel, keyboard and
// drag and drop (XDND) input passed to the frame.
#include "IPlatformFrame.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
typedef unsigned long XID;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI::X11 {

class Platform;
class DragSource;
class DropTarget;

class Frame : public IPlatformFrame {
public:
    Frame(Platform& platform, IPlatformFrameCallback* frame, const CRect& size, XID parent);
    ~Frame() override;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    bool isValid() const { return window != 0; }
    XID getWindow() const { return window; }

    bool getSize(CRect& size) const override;
    bool setSize(const CRect& newSize) override;
    bool invalidRect(const CRect& rect) override;
    double getScaleFactor() const override { return 1.0; }
    DragResult doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) override;

    void handleEvent(XEvent& event);
    // Paints what is invalid now (the event loop calls it after each batch of events).
    void paintNow();
    // Lets the frame turn its dirty views into areas to paint.
    void idle() { frame->platformIdle(); }
    bool isTopLevel() const { return topLevel; }
    bool wasCloseRequested() const { return closeRequested; }

private:
    void makeBackBuffer();
    void freeBackBuffer();
    // The views paint the area into the back buffer, which then goes to the window.
    void paint(const CRect& area);
    // Copies the area of the back buffer to the window.
    void present(const CRect& area);
    void addExposedArea(const CRect& area);
    CButtonState buttonState(unsigned int state, unsigned int button = 0) const;
    void keyEvent(XEvent& event, bool down);

    Platform& platform;
    IPlatformFrameCallback* frame;
    Display* display;
    XID window = 0;
    cairo_surface_t* backSurface = nullptr;   // what the views paint
    cairo_surface_t* windowSurface = nullptr; // the window, written only from the back buffer
    void* gc = nullptr;
    bool directCopy = false; // the back buffer's pixels go to the window with XPutImage
    int width;
    int height;
    int depth = 0;
    void* visual = nullptr;
    bool topLevel;
    bool mapped = false;
    bool exposed = false; // the server has shown the window once
    bool closeRequested = false;
    CRect invalidArea;               // for the views to paint again
    std::vector<CRect> exposedAreas; // for the back buffer to show again
    // Double clicks: the last press's button, time and place.
    unsigned int lastPressButton = 0;
    unsigned long lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    std::unique_ptr<DropTarget> dropTarget;
    std::unique_ptr<DragSource> dragSource;
};

} // namespace VSTGUI::X11
