/*
 * Separates a view's text from the rest of what it draws. The view is rendered alone twice, once
 * with black text and once with white, and each pixel's largest channel difference becomes the
 * text's coverage. drawAlone renders into a cairo surface that spans the view's box in frame
 * device pixels plus a margin, and drawTextInk combines the two pictures into a TextInk. cutText
 * compares the clipped and unclipped totals, and wordGaps matches each word space, placed by
 * proportional string widths, to the nearest run of clear columns. The setter must change only the
 * text colour between the two renders.
 */
#include "TextInk.h"

#include "CDrawContext.h"
#include "CViewContainer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>

namespace brakmor::test {

using namespace VSTGUI;

namespace {

// Below an eighth of a pixel's coverage a column reads as clear.
constexpr int kClearCoverage = 32;
// A space found further than this from where the layout puts it is none.
constexpr double kGapSearch = 1.5;

// Where the view's own coordinates start, in those of the frame.
CPoint originInFrame(CView* view)
{
    CPoint at(0, 0);
    // The loop stops before the topmost ancestor, so the frame's own offset is never added; a view
    // in a container at (10, 20) in the frame gets (10, 20).
    for (CView* p = view->getParentView(); p && p->getParentView(); p = p->getParentView()) {
        at.x += p->getViewSize().left;
        at.y += p->getViewSize().top;
    }
    return at;
}

// Row-major pixels, width per row, with left and top in device pixels of the frame.
struct Picture {
    int left, top, width, height;
    std::vector<uint32_t> pixels;
};

Picture drawAlone(CView* view, double zoom, bool clipped, int margin)
{
    const CPoint origin = originInFrame(view);
    CRect box(view->getViewSize());
    box.offset(origin.x, origin.y);
    Picture p;
    // Floor and ceil keep the whole box plus margin inside the picture. With a left of 10, a right
    // of 50, a margin of 24 and a zoom of 1.5, left is floor(-21) = -21 and width is ceil(111) +
    // 21 = 132.
    p.left = int(std::floor((box.left - margin) * zoom));
    p.top = int(std::floor((box.top - margin) * zoom));
    p.width = int(std::ceil((box.right + margin) * zoom)) - p.left;
    p.height = int(std::ceil((box.bottom + margin) * zoom)) - p.top;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_t* cr = cairo_create(s);
    // Without the view's clip, the whole picture's: cairo composes glyphs apart from where a
    // clip ends, so a clip there must always be for the two pictures to match.
    cairo_rectangle(cr, 0, 0, p.width, p.height);
    cairo_clip(cr);
    // Translate comes before scale, so a frame point p lands at zoom * p - left in the surface.
    cairo_translate(cr, -p.left, -p.top);
    cairo_scale(cr, zoom, zoom);
    {
        // The scope ends the draw context before cairo_destroy releases the cairo context it
        // wraps.
        CDrawContext context(cr, zoom);
        CDrawContext::Transform offset(context, CGraphicsTransform().translate(origin.x, origin.y));
        context.saveGlobalState();
        if (clipped)
            context.setClipRect(view->getViewSize());
        view->drawRect(&context, view->getViewSize());
        context.restoreGlobalState();
    }
    cairo_destroy(cr);
    // Flushing is required before reading the surface's memory directly.
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Rows are copied one by one because the stride can exceed width * 4.
    p.pixels.resize(size_t(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + y * stride), p.width, &p.pixels[size_t(y * p.width)]);
    cairo_surface_destroy(s);
    return p;
}

// Compares the blue, green and red bytes and ignores alpha. Black text against white gives 255
// where the text fully covers a pixel, while background that is identical in both renders gives 0.
int channelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// The 1 x 1 surface only supplies a context to measure with; a null font falls back to the system
// font.
CCoord stringWidth(const std::string& text, CFontRef font, double zoom)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, zoom, zoom);
    CCoord w = 0;
    {
        CDrawContext context(cr, zoom);
        context.setFont(font ? font : kSystemFont);
        w = context.getStringWidth(text.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return w;
}

} // namespace

int TextInk::firstColumn() const
{
    for (int x = left; x < left + width; ++x)
        if (!clearColumn(x))
            return x;
    // -1 when every column is clear.
    return -1;
}

int TextInk::lastColumn() const
{
    for (int x = left + width - 1; x >= left; --x)
        if (!clearColumn(x))
            return x;
    return -1;
}

bool TextInk::clearColumn(int x) const
{
    for (int y = top; y < top + height; ++y)
        if (at(x, y) >= kClearCoverage)
            return false;
    return true;
}

TextInk drawTextInk(CView* view, double zoom, bool clipped, const TextColourSetter& setColour)
{
    // The margin catches ink that spills past the box when no clip is set.
    constexpr int kMargin = 24;
    setColour(CColor(0, 0, 0, 255));
    const Picture dark = drawAlone(view, zoom, clipped, kMargin);
    setColour(CColor(255, 255, 255, 255));
    const Picture light = drawAlone(view, zoom, clipped, kMargin);
    TextInk ink;
    // Both pictures share the same geometry because they come from the same view and zoom.
    ink.left = dark.left;
    ink.top = dark.top;
    ink.width = dark.width;
    ink.height = dark.height;
    ink.coverage.resize(dark.pixels.size());
    for (size_t i = 0; i < dark.pixels.size(); ++i)
        ink.coverage[i] = channelDifference(dark.pixels[i], light.pixels[i]);
    return ink;
}

double cutText(CView* view, double zoom, const TextColourSetter& setColour)
{
    const TextInk all = drawTextInk(view, zoom, false, setColour);
    const TextInk shown = drawTextInk(view, zoom, true, setColour);
    // Sums, not pixel by pixel: how cairo composes glyphs under a clip may put a glyph a
    // pixel aside without taking anything away.
    long lost = 0;
    for (size_t i = 0; i < all.coverage.size(); ++i)
        lost += all.coverage[i] - shown.coverage[i];
    // Losses that net out below zero read as 0; 510 lost coverage units give 2.0 pixels' worth.
    return std::max(0.0, double(lost) / 255.0);
}

std::vector<int> wordGaps(CView* view, const std::string& text, CFontRef font, double zoom,
                          const TextColourSetter& setColour)
{
    std::vector<int> gaps;
    const TextInk ink = drawTextInk(view, zoom, true, setColour);
    const int first = ink.firstColumn();
    const int last = ink.lastColumn();
    const CCoord whole = stringWidth(text, font, zoom);
    // No ink, or text with no width, gives no gaps.
    if (first < 0 || whole <= 0)
        return gaps;
    // With only spaces or empty text, start and end are both npos and the loop never runs.
    const size_t start = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    for (size_t i = start; i < end; ++i) {
        // Only the first space of a run counts, so several spaces give one gap. The short-circuit
        // keeps i - 1 from being read at start.
        if (text[i] != ' ' || text[i - 1] == ' ')
            continue;
        const size_t next = text.find_first_not_of(' ', i);
        const CCoord before = stringWidth(text.substr(0, i), font, zoom);
        const CCoord after = stringWidth(text.substr(0, next), font, zoom);
        // The ink's ends stand for the layout's: the space's middle, in columns.
        const double estimate = first + (last + 1 - first) * ((before + after) / 2) / whole;
        int best = 0;
        double nearest = kGapSearch;
        for (int x = first; x <= last;) {
            if (!ink.clearColumn(x)) {
                ++x;
                continue;
            }
            int runEnd = x;
            while (runEnd <= last && ink.clearColumn(runEnd))
                ++runEnd;
            // The distance is 0 when the estimate falls inside the run. Ties go to the later run,
            // and runs farther than kGapSearch leave best at 0.
            const double distance = estimate < x ? x - estimate : estimate > runEnd ? estimate - runEnd : 0.0;
            if (distance <= nearest) {
                nearest = distance;
                best = runEnd - x;
            }
            x = runEnd;
        }
        gaps.push_back(best);
    }
    return gaps;
}

} // namespace brakmor::test
