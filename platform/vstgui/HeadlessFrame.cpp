/*
 * Stands in for a window. The frame paints into an in-memory cairo ARGB32 image, and entry points
 * feed synthetic mouse, wheel and file-drop events to the frame callback. Invalidations gather
 * into one rectangle. render paints that area once and clears it, and writePNG and getPixel call
 * render first so they see current contents. Drags that views start are recorded together with
 * their data instead of being performed, and each is answered with nextDragResult.
 */
#include "HeadlessFrame.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <cairo.h>
#include <cmath>

namespace VSTGUI {

HeadlessFrame::HeadlessFrame(IPlatformFrameCallback* f, const CRect& size)
    : frame(f), width(int(std::lround(size.getWidth()))), height(int(std::lround(size.getHeight())))
{
    // A new surface marks its whole area invalid, so the first render paints everything.
    makeSurface();
}

HeadlessFrame::~HeadlessFrame()
{
    cairo_surface_destroy(surface);
}

HeadlessFrame* HeadlessFrame::of(const CFrame* f)
{
    return f ? dynamic_cast<HeadlessFrame*>(f->getPlatformFrame()) : nullptr;
}

void HeadlessFrame::makeSurface()
{
    if (surface)
        cairo_surface_destroy(surface);
    // A zero size still gets a 1×1 surface, while width and height stay zero, so getPixel then
    // reports every point as outside.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    invalidArea = CRect(0, 0, width, height);
}

bool HeadlessFrame::getSize(CRect& size) const
{
    size = CRect(0, 0, width, height);
    return true;
}

bool HeadlessFrame::setSize(const CRect& newSize)
{
    int w = int(std::lround(newSize.getWidth()));
    int h = int(std::lround(newSize.getHeight()));
    // A zero or negative size is refused and the old surface is kept.
    if (w <= 0 || h <= 0)
        return false;
    if (w != width || h != height) {
        width = w;
        height = h;
        // A new surface drops the old pixels and is wholly invalid.
        makeSurface();
    }
    return true;
}

bool HeadlessFrame::invalidRect(const CRect& rect)
{
    CRect r(rect);
    // Cut to the surface, then merged into a single rectangle, e.g. (0,0,10,10) and (20,20,30,30)
    // give (0,0,30,30).
    r.bound(CRect(0, 0, width, height));
    invalidArea.unite(r);
    return true;
}

DragResult HeadlessFrame::doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap)
{
    DragRecord record;
    record.offset = offset;
    if (dragBitmap)
        record.bitmapName = dragBitmap->getResourceDescription().getName();
    for (uint32_t i = 0; i < source->getCount(); ++i) {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        uint32_t size = source->getData(i, buffer, type);
        const char* bytes = static_cast<const char*>(buffer);
        // The item keeps exactly size bytes, so a size that counts a terminator keeps it in the
        // string; a null buffer gives an empty item.
        record.items.emplace_back(type, bytes ? std::string(bytes, size) : std::string());
    }
    drags.push_back(std::move(record));
    return nextDragResult;
}

void HeadlessFrame::setScaleFactor(double factor)
{
    // !(factor > 0) also rejects NaN as well as zero and negative values.
    if (!(factor > 0))
        return;
    scaleFactor = factor;
    frame->platformScaleFactorChanged(factor);
}

void HeadlessFrame::render()
{
    if (invalidArea.isEmpty())
        return;
    CRect area(invalidArea);
    // Cleared before painting, so invalidations raised while drawing are kept for the next render.
    invalidArea = CRect();
    cairo_t* cr = cairo_create(surface);
    frame->platformDrawRect(cr, area);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

bool HeadlessFrame::writePNG(const std::string& path)
{
    render();
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

CColor HeadlessFrame::getPixel(int x, int y)
{
    render();
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CColor(0, 0, 0, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Each pixel is one 32-bit word with alpha in the top byte and premultiplied colour; stride is
    // the byte length of a row.
    uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    uint8_t a = uint8_t(argb >> 24);
    // Rounded unpremultiplication, e.g. alpha 128 and stored red 64 gives (64*255+64)/128 = 128;
    // zero alpha gives black.
    auto unpremultiply = [a](uint32_t c) -> uint8_t { return a ? uint8_t((c * 255 + a / 2) / a) : 0; };
    return CColor(unpremultiply((argb >> 16) & 0xFF), unpremultiply((argb >> 8) & 0xFF), unpremultiply(argb & 0xFF), a);
}

CMouseEventResult HeadlessFrame::mouseDown(CPoint where, CButtonState buttons)
{
    return frame->platformOnMouseDown(where, buttons);
}

CMouseEventResult HeadlessFrame::mouseMoved(CPoint where, CButtonState buttons)
{
    return frame->platformOnMouseMoved(where, buttons);
}

CMouseEventResult HeadlessFrame::mouseUp(CPoint where, CButtonState buttons)
{
    return frame->platformOnMouseUp(where, buttons);
}

CMouseEventResult HeadlessFrame::mouseExited(CPoint where)
{
    // The exit is sent with no buttons.
    return frame->platformOnMouseExited(where, 0);
}

bool HeadlessFrame::wheel(CPoint where, float distance, CButtonState buttons, CMouseWheelAxis axis)
{
    return frame->platformOnMouseWheel(where, axis, distance, buttons);
}

void HeadlessFrame::click(CPoint where, CButtonState buttons)
{
    mouseDown(where, buttons);
    mouseUp(where, buttons);
}

void HeadlessFrame::doubleClick(CPoint where, CButtonState buttons)
{
    click(where, buttons);
    // Only the second press carries kDoubleClick; both releases use the plain buttons.
    CButtonState second(buttons | kDoubleClick);
    mouseDown(where, second);
    mouseUp(where, buttons);
}

void HeadlessFrame::drag(CPoint from, CPoint to, int steps, CButtonState buttons)
{
    mouseDown(from, buttons);
    // Fewer than one step counts as one.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // The points are evenly spaced and the last lands on to, e.g. (0,0) to (10,20) in 2 steps
        // moves to (5,10) then (10,20).
        CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        mouseMoved(p, buttons);
    }
    mouseUp(to, buttons);
}

namespace {

class FilePathPackage : public IDataPackage {
public:
    explicit FilePathPackage(const std::vector<std::string>& p) : paths(p) {}
    uint32_t getCount() const override { return uint32_t(paths.size()); }
    uint32_t getDataSize(uint32_t index) const override
    {
        // The size counts the terminating null of each path.
        return index < paths.size() ? uint32_t(paths[index].size() + 1) : 0;
    }
    Type getDataType(uint32_t index) const override { return index < paths.size() ? kFilePath : kError; }
    uint32_t getData(uint32_t index, const void*& buffer, Type& type) const override
    {
        if (index >= paths.size()) {
            buffer = nullptr;
            type = kError;
            return 0;
        }
        buffer = paths[index].c_str();
        type = kFilePath;
        return uint32_t(paths[index].size() + 1);
    }

private:
    std::vector<std::string> paths;
};

} // namespace

bool HeadlessFrame::dropFiles(CPoint where, const std::vector<std::string>& paths, CButtonState modifiers)
{
    FilePathPackage package(paths);
    DragEventData data{&package, where, modifiers};
    // Enter, move and drop all happen at the same point with no leave, and the drop's answer is
    // returned.
    frame->platformOnDragEnter(data);
    frame->platformOnDragMove(data);
    return frame->platformOnDrop(data);
}

} // namespace VSTGUI
