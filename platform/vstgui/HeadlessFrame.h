#pragma once
// The platform side of a frame without a window: it paints into an image, writes PNGs, and
// takes input injected by tests. Points and pixels are window pixels (the 100 % view times
// the zoom times the scale factor), as a window would get them.
#include "CColor.h"
#include "IPlatformFrame.h"

#include <string>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CFrame;

class HeadlessFrame : public IPlatformFrame {
public:
    HeadlessFrame(IPlatformFrameCallback* frame, const CRect& size);
    ~HeadlessFrame() override;
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    // The headless side of an open frame, or null.
    static HeadlessFrame* of(const CFrame* frame);

    bool getSize(CRect& size) const override;
    bool setSize(const CRect& newSize) override;
    bool invalidRect(const CRect& rect) override;
    // Records the drag and answers the result set for the next drag (copied by default).
    DragResult doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) override;
    double getScaleFactor() const override { return scaleFactor; }
    // Acts as a screen of another density would.
    void setScaleFactor(double factor);

    // Paints what was invalidated since the last paint.
    void render();
    // Renders, then writes the image; false when the file cannot be written.
    bool writePNG(const std::string& path);
    // One pixel after rendering (straight, not premultiplied alpha); transparent off the image.
    CColor getPixel(int x, int y);
    const CRect& getInvalidRect() const { return invalidArea; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    cairo_surface_t* getSurface() const { return surface; }

    CMouseEventResult mouseDown(CPoint where, CButtonState buttons = kLButton);
    CMouseEventResult mouseMoved(CPoint where, CButtonState buttons = 0);
    CMouseEventResult mouseUp(CPoint where, CButtonState buttons = kLButton);
    CMouseEventResult mouseExited(CPoint where = CPoint(-1, -1));
    bool wheel(CPoint where, float distance, CButtonState buttons = 0, CMouseWheelAxis axis = kMouseWheelAxisY);
    // Press and release at one point.
    void click(CPoint where, CButtonState buttons = kLButton);
    // Two clicks, the second press carrying the double-click bit.
    void doubleClick(CPoint where, CButtonState buttons = kLButton);
    // Press at from, moves in equal steps (the last one at to), release at to.
    void drag(CPoint from, CPoint to, int steps = 1, CButtonState buttons = kLButton);
    // What the last drag out of the window carried.
    struct DragRecord {
        std::vector<std::pair<IDataPackage::Type, std::string>> items; // bytes as they were given
        std::string bitmapName;                                        // resource of the drag image
        CPoint offset;
    };
    const std::vector<DragRecord>& getDrags() const { return drags; }
    void setDragResult(DragResult result) { nextDragResult = result; }

    // File paths dragged over the window and dropped at a point.
    bool dropFiles(CPoint where, const std::vector<std::string>& paths, CButtonState modifiers = 0);

private:
    void makeSurface();

    IPlatformFrameCallback* frame;
    int width;
    int height;
    double scaleFactor = 1.0;
    cairo_surface_t* surface = nullptr;
    CRect invalidArea;
    std::vector<DragRecord> drags;
    DragResult nextDragResult = kDragCopied;
};

} // namespace VSTGUI
