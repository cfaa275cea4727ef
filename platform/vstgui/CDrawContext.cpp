/*
 * Draws onto a cairo context: rectangles, polygons, lines, paths, bitmaps and Pango text, using
 * the colours, line width, font, alpha and draw mode kept in a state struct. saveGlobalState
 * pushes that struct with a cairo save and restoreGlobalState pops both; the destructor unwinds
 * any still open, then undoes the save made by the constructor. The state also tracks the clip in
 * device pixels, so text can be clipped by whole device pixels. Its transform is composed by the
 * scoped Transform object, which lets getScaleFactor report the base scale times the current zoom.
 */
#include "CDrawContext.h"

#include "CBitmap.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <pango/pangocairo.h>
#include <string>

namespace VSTGUI {

namespace {

// A rectangle of the current coordinates in device pixels, fractions kept.
CRect toDevice(cairo_t* cr, const CRect& r)
{
    // The two corners are mapped apart and re-sorted, since a negative scale would swap them.
    double x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    return CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

} // namespace

CDrawContext::CDrawContext(cairo_t* c, double scaleFactor) : cr(c), baseScale(scaleFactor)
{
    state.font = kSystemFont;
    // What the caller clipped to is whole pixels (a paint's area), which cairo keeps exactly.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The caller's clip is read before the save, so the device clip covers it from the start.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    state.deviceClip = toDevice(cr, CRect(x1, y1, x2, y2));
    cairo_save(cr);
    applyAntialias();
}

CDrawContext::~CDrawContext()
{
    // Pending saves are unwound first, so the last restore pairs with the constructor's save.
    while (!stack.empty())
        restoreGlobalState();
    cairo_restore(cr);
}

void CDrawContext::setSourceColor(const CColor& c)
{
    // The context's alpha multiplies the colour's own: alpha 128 with a global 0.5 gives about
    // 0.25.
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0 * state.globalAlpha);
}

void CDrawContext::applyAntialias()
{
    // Only the antialiasing bit decides; the integral-mode bit is masked off.
    bool aa = (state.drawMode.modeIgnoringIntegralMode() & kAntiAliasing) != 0;
    cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    if (bitmap)
        bitmap->draw(this, dest, offset, alpha);
}

namespace {

// Text that is not UTF-8 (an 8-bit name read from an old file) is taken as Latin-1, byte by
// byte, so that it shows as written instead of being refused.
std::string displayable(const char* text)
{
    // Valid UTF-8 passes unchanged.
    if (g_utf8_validate(text, -1, nullptr))
        return text;
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            // Each byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
            out += char(0xC0 | (*p >> 6));
            out += char(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

// Below 1:1 a word space shrinks with the zoom to two or three device pixels, and cairo, which
// puts every glyph on a whole device pixel, may take one more: words then run together. A space
// keeps at least the device pixels it has at 100 %, up to three.
void keepSpacesOpen(PangoLayout* layout, cairo_t* cr, const std::string& text)
{
    constexpr double kOpenSpace = 3.0;
    double scale = 1.0, unused = 0.0;
    // Only the horizontal scale of user to device space matters here; a distance ignores the
    // translation.
    cairo_user_to_device_distance(cr, &scale, &unused);
    // At 1:1 or larger, or with no space in the text, the layout is left alone.
    if (!(scale < 1.0) || text.find(' ') == std::string::npos)
        return;
    PangoAttrList* spacing = nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ')
            continue;
        PangoRectangle space;
        // The index is a byte index; a space is one byte in UTF-8, so i addresses it directly.
        pango_layout_index_to_pos(layout, int(i), &space);
        const double width = space.width / double(PANGO_SCALE);
        // Example: a space 4 view pixels wide at scale 0.5 covers 2 device pixels; to keep 3 it
        // needs 3 / 0.5 = 6 view pixels, so 2 are added.
        const double extra = std::min(kOpenSpace, width) / scale - width;
        if (!(extra > 0))
            continue;
        if (!spacing)
            spacing = pango_attr_list_new();
        // The extra is rounded up to whole Pango units, so the space is never left short.
        PangoAttribute* a = pango_attr_letter_spacing_new(int(std::ceil(extra * PANGO_SCALE)));
        a->start_index = guint(i);
        a->end_index = guint(i + 1);
        pango_attr_list_insert(spacing, a);
    }
    if (spacing) {
        pango_layout_set_attributes(layout, spacing);
        // The layout keeps its own reference to the list, so the local one is dropped.
        pango_attr_list_unref(spacing);
    }
}

PangoLayout* makeLayout(cairo_t* cr, const CFontDesc* font, CCoord size, int32_t style, const char* text,
                        bool antialias)
{
    // The caller owns the returned layout and releases it with g_object_unref.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Layout in view pixels, independent of the zoom: no hinting of metrics.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Whole-pixel glyph positions would widen a short label by a pixel or two at 100 %.
    pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    pango_layout_context_changed(layout);

    // A copy, so that size and style overrides leave the shared font alone; they apply only for a
    // size above 0 and a style of 0 or more.
    CFontDesc adjusted(*(font ? font : kSystemFont));
    if (size > 0)
        adjusted.setSize(size);
    if (style >= 0)
        adjusted.setStyle(style);
    pango_layout_set_font_description(layout, adjusted.getPangoDescription());
    // Newlines do not start new lines; the text stays on one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    const std::string shown = displayable(text);
    pango_layout_set_text(layout, shown.c_str(), -1);
    // Runs after the text is set, since it measures the spaces in the laid-out text.
    keepSpacesOpen(layout, cr, shown);
    return layout;
}

// cairo clips glyphs to whole device pixels, rounding a clip that ends inside a pixel to the
// nearest edge: a label that fills its box lost its edge column where the box's edges fall
// between pixels (75 %, 150 %). Glyphs are given every device pixel the clip touches.
void showLayoutAt(cairo_t* cr, PangoLayout* layout, double x, double y, const CRect& deviceClip)
{
    constexpr double kTolerance = 1e-6;
    cairo_save(cr);
    if (!deviceClip.isEmpty()) {
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        // The clip is rebuilt in device space with an identity matrix; the user matrix returns
        // afterwards and the caller's clip comes back with the restore.
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        // Example: a clip from 10.5 to 50.25 becomes 10 to 51; the tolerance keeps an edge at
        // 9.9999999 at 10 instead of taking in pixel 9.
        const double left = std::floor(deviceClip.left + kTolerance), top = std::floor(deviceClip.top + kTolerance);
        cairo_new_path(cr);
        cairo_rectangle(cr, left, top, std::ceil(deviceClip.right - kTolerance) - left,
                        std::ceil(deviceClip.bottom - kTolerance) - top);
        cairo_clip(cr);
        cairo_set_matrix(cr, &user);
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

} // namespace

void CDrawContext::drawString(UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign, bool antialias)
{
    // A null or empty string draws nothing.
    if (!string || !*string)
        return;
    PangoLayout* layout = makeLayout(cr, state.font, state.fontSize, state.fontStyle, string, antialias);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE);
    double h = logical.height / double(PANGO_SCALE);
    double x = rect.left;
    // The ink box lands centred in rect once the layout is shown at x minus logical.x; the ink's
    // offset from the logical box is subtracted here.
    if (hAlign == kCenterText) // the visible glyphs, so that a tight box cuts neither side
        x = rect.left + (rect.getWidth() - ink.width / double(PANGO_SCALE)) / 2 -
            (ink.x - logical.x) / double(PANGO_SCALE);
    else if (hAlign == kRightText)
        x = rect.right - w;
    // Without line metrics the logical box is centred vertically.
    double y = rect.top + (rect.getHeight() - h) / 2 - logical.y / double(PANGO_SCALE);
    const CFontDesc& font = *(state.font ? state.font : kSystemFont);
    double ascent = 0, descent = 0;
    if (font.lineMetrics(ascent, descent)) {
        // The baseline where the named font would put it, centred on its own line height.
        const double size = state.fontSize > 0 ? state.fontSize : font.getSize() > 0 ? font.getSize() : 12;
        // Ascent and descent scale with the font size: with height 20, size 10, ascent 0.8 and
        // descent 0.2, the baseline falls 13 below the top.
        const double baseline = rect.top + (rect.getHeight() - (ascent + descent) * size) / 2 + ascent * size;
        y = baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    }
    setSourceColor(state.fontColor);
    // Shifting by logical.x puts the logical box's left edge at x.
    showLayoutAt(cr, layout, x - logical.x / double(PANGO_SCALE), y, state.deviceClip);
    g_object_unref(layout);
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr string)
{
    if (!string || !*string)
        return 0;
    // Measured with the same layout setup as drawString, so the width matches what is drawn.
    PangoLayout* layout = makeLayout(cr, state.font, state.fontSize, state.fontStyle, string, true);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width / double(PANGO_SCALE);
}

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    // Filled unless stroke-only, stroked unless fill-only: both styles together fill first, then
    // stroke.
    if (drawStyle != kDrawStroked) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
    if (drawStyle != kDrawFilled) {
        // The line lies inside the rectangle, so that a view clipped to it shows all of it.
        double half = state.lineWidth / 2;
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.left + half, rect.top + half, rect.getWidth() - state.lineWidth,
                        rect.getHeight() - state.lineWidth);
        cairo_set_line_width(cr, state.lineWidth);
        setSourceColor(state.frameColor);
        cairo_stroke(cr);
    }
}

void CDrawContext::drawPolygon(const PointList& points, const CDrawStyle drawStyle)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    // The path is traced again for the stroke, since cairo_fill consumes it.
    auto trace = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].x, points[i].y);
        cairo_close_path(cr);
    };
    if (drawStyle != kDrawStroked) {
        trace();
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
    if (drawStyle != kDrawFilled) {
        trace();
        cairo_set_line_width(cr, state.lineWidth);
        setSourceColor(state.frameColor);
        cairo_stroke(cr);
    }
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    cairo_new_path(cr);
    cairo_move_to(cr, start.x, start.y);
    cairo_line_to(cr, end.x, end.y);
    cairo_set_line_width(cr, state.lineWidth);
    setSourceColor(state.frameColor);
    cairo_stroke(cr);
}

CGraphicsPath* CDrawContext::createGraphicsPath()
{
    // The caller releases the path with forget().
    return new CGraphicsPath();
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode)
{
    if (!path)
        return;
    cairo_new_path(cr);
    path->apply(cr);
    if (mode == kPathStroked) {
        cairo_set_line_width(cr, state.lineWidth);
        setSourceColor(state.frameColor);
        cairo_stroke(cr);
    } else {
        // The even-odd mode leaves overlaps of a path with itself unfilled; every other fill mode
        // uses winding.
        cairo_set_fill_rule(cr, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
}

void CDrawContext::setFillColor(const CColor& color)
{
    state.fillColor = color;
}

void CDrawContext::setFrameColor(const CColor& color)
{
    state.frameColor = color;
}

void CDrawContext::setFontColor(const CColor& color)
{
    state.fontColor = color;
}

void CDrawContext::setFont(const CFontRef font, const CCoord& size, const int32_t& style)
{
    // A null font keeps the current font, size and style.
    if (!font)
        return;
    state.font = font;
    // A size of 0 or less is stored as -1, which makeLayout treats as the font's own size.
    state.fontSize = size > 0 ? size : -1;
    state.fontStyle = style;
}

void CDrawContext::setLineWidth(CCoord width)
{
    state.lineWidth = width;
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    state.drawMode = mode;
    applyAntialias();
}

void CDrawContext::setGlobalAlpha(float newAlpha)
{
    // Example: inside a save made at global alpha 0.5, setting 0.5 gives 0.25; no value raises it
    // above the inherited 0.5.
    state.globalAlpha = state.inheritedAlpha * std::clamp(newAlpha, 0.f, 1.f);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // The device clip used for text follows the new rect as well as cairo's own clip.
    state.deviceClip.bound(toDevice(cr, clip));
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_clip(cr);
}

CRect CDrawContext::getClipRect() const
{
    double x1, y1, x2, y2;
    // Extents are in the current user coordinates, not device pixels.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return CRect(x1, y1, x2, y2);
}

void CDrawContext::saveGlobalState()
{
    stack.push_back(state);
    // Alpha set after this save multiplies the alpha in force at the save.
    state.inheritedAlpha = state.globalAlpha;
    cairo_save(cr);
}

void CDrawContext::restoreGlobalState()
{
    if (stack.empty())
        return;
    // The popped state also brings back the inherited alpha and the transform of the matching
    // save.
    state = stack.back();
    stack.pop_back();
    cairo_restore(cr);
    applyAntialias();
}

double CDrawContext::getScaleFactor() const
{
    // Example: a base scale of 2 at a zoom of 0.75 reports 1.5.
    return baseScale * state.transform.m11;
}

CPoint CDrawContext::getOffset() const
{
    return CPoint(state.transform.dx, state.transform.dy);
}

CDrawContext::Transform::Transform(CDrawContext& c, const CGraphicsTransform& t)
    : context(c), oldTransform(c.state.transform)
{
    cairo_matrix_t m;
    cairo_get_matrix(c.cr, &m);
    oldMatrix[0] = m.xx;
    oldMatrix[1] = m.yx;
    oldMatrix[2] = m.xy;
    oldMatrix[3] = m.yy;
    oldMatrix[4] = m.x0;
    oldMatrix[5] = m.y0;
    // Translating before scaling puts t.dx and t.dy in the outer coordinates.
    cairo_translate(c.cr, t.dx, t.dy);
    cairo_scale(c.cr, t.m11, t.m22);
    CGraphicsTransform& cur = c.state.transform;
    // Composition: a current zoom of 2 with an offset of 10, given a translation of 5 and a zoom
    // of 0.5, becomes an offset of 20 and a zoom of 1.
    cur.dx += cur.m11 * t.dx;
    cur.dy += cur.m22 * t.dy;
    cur.m11 *= t.m11;
    cur.m22 *= t.m22;
}

CDrawContext::Transform::~Transform()
{
    // The saved matrix is put back as it was, not undone by an inverse, so it comes back exactly.
    cairo_matrix_t m{oldMatrix[0], oldMatrix[1], oldMatrix[2], oldMatrix[3], oldMatrix[4], oldMatrix[5]};
    cairo_set_matrix(context.cr, &m);
    context.state.transform = oldTransform;
}

} // namespace VSTGUI
