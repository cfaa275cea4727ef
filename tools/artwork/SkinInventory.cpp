// Our own flat look: plain panels, rounded shapes, solid colours.
#include "SkinInventory.h"

#include <cairo.h>
#include <cmath>
#include <pango/pangocairo.h>

namespace brakmor::artwork {

namespace {

struct Rgb {
    double r, g, b;
    // Takes channels in the range 0–255 and stores them as doubles in the range 0–1, which is what
    // cairo expects.
    constexpr Rgb(int red, int green, int blue) : r(red / 255.0), g(green / 255.0), b(blue / 255.0) {}
    // Multiplies each channel, so a factor below 1 darkens: kBlue scaled by 0.78 is about (0, 133,
    // 199) on the 0–255 scale.
    Rgb scaled(double f) const
    {
        Rgb c(0, 0, 0);
        c.r = r * f;
        c.g = g * f;
        c.b = b * f;
        return c;
    }
};

constexpr Rgb kRed(200, 51, 0);
constexpr Rgb kBlue(0, 170, 255);
constexpr Rgb kGreen(57, 181, 74);
constexpr Rgb kYellow(255, 200, 0);
constexpr Rgb kOrange(255, 170, 0);
constexpr Rgb kWhite(255, 255, 255);
constexpr Rgb kOffFill(196, 198, 200);
constexpr Rgb kOffEdge(150, 152, 155);
constexpr Rgb kGlyph(86, 88, 90);

// Holds the surface colours of one theme; kLight and kDark fill the same six slots.
struct Skin {
    Rgb base, panel, panelEdge, tray, grid, display;
};
// The name display shows label grey text in the light skin and black in the dark one.
constexpr Skin kLight{{227, 227, 227}, {238, 238, 238}, {206, 206, 206},
                      {214, 214, 214}, {230, 230, 230}, {255, 255, 255}};
constexpr Skin kDark{{29, 29, 27}, {42, 42, 40}, {58, 58, 56}, {36, 36, 34}, {48, 48, 46}, {146, 148, 151}};

// Sets the source colour with alpha a, opaque by default.
void set(cairo_t* cr, const Rgb& c, double a = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is limited to half the shorter side so opposite arcs never overlap: a 20 × 8 box
    // asked for radius 6 gets 4.
    r = std::min(r, std::min(w, h) / 2);
    // A new sub-path keeps the shape from joining a point already on the path. The arcs run
    // clockwise from the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A filled rounded box with a one-pixel edge inside its bounds.
void box(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& fill, const Rgb& edge)
{
    cairo_new_path(cr);
    // Insets the box by half a pixel and shrinks it by one, so the 1-pixel stroke falls on whole
    // pixels inside the given bounds.
    roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    set(cr, fill);
    // fill_preserve keeps the path for the edge stroke that follows.
    cairo_fill_preserve(cr);
    set(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void panel(cairo_t* cr, const Skin& s, double x, double y, double w, double h, double r = 8)
{
    box(cr, x, y, w, h, r, s.panel, s.panelEdge);
}

void tray(cairo_t* cr, const Skin& s, double x, double y, double w, double h, double r = 8)
{
    // Fills only and draws no edge, unlike panel.
    cairo_new_path(cr);
    roundRect(cr, x, y, w, h, r);
    set(cr, s.tray);
    cairo_fill(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts)
{
    // Moves to the first point, draws lines to the rest, then closes and fills with the current
    // source; the caller sets the colour first.
    cairo_new_path(cr);
    bool first = true;
    for (auto [x, y] : pts) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void text(cairo_t* cr, const char* s, double cx, double cy, double px, bool bold, bool condensed, const Rgb& c,
          bool italic = false)
{
    // Creates a new layout on each call and frees it at the end, together with the font
    // description.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, "DejaVu Sans");
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (condensed)
        pango_font_description_set_stretch(d, PANGO_STRETCH_CONDENSED);
    if (italic)
        pango_font_description_set_style(d, PANGO_STYLE_OBLIQUE);
    // The size is absolute in device units, scaled by PANGO_SCALE into Pango units.
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, s, -1);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE);
    double h = logical.height / double(PANGO_SCALE);
    set(cr, c);
    // Pango draws from the layout's top-left corner, so half the logical size is subtracted on
    // each axis to centre the text box at (cx, cy).
    cairo_move_to(cr, cx - w / 2, cy - h / 2);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(d);
    g_object_unref(layout);
}

// --- panels ---------------------------------------------------------------------------------

void paintBackground(cairo_t* cr, const Skin& s)
{
    set(cr, s.base);
    // Fills the whole surface with the base colour; everything after draws over it.
    cairo_paint(cr);
    // Header: name display, transport tray, sync selector tray.
    box(cr, 110, 14, 188, 40, 5, s.display, kOffEdge);
    tray(cr, s, 376, 8, 236, 52);
    tray(cr, s, 644, 4, 104, 68);
    // Pattern, distortion and delay blocks.
    panel(cr, s, 24, 104, 236, 132);
    panel(cr, s, 310, 92, 182, 136);
    panel(cr, s, 542, 92, 350, 136);
    // The red and green tabs look the same in both skins. They are drawn after the panels, so each
    // tab covers the top 12 pixels of its panel's edge: 80 + 24 = 104 against a panel top of 92.
    cairo_set_source_rgb(cr, kRed.r, kRed.g, kRed.b);
    cairo_new_path(cr);
    roundRect(cr, 312, 80, 92, 24, 6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, kGreen.r, kGreen.g, kGreen.b);
    cairo_new_path(cr);
    roundRect(cr, 544, 80, 56, 24, 6);
    cairo_fill(cr);
    // Sound row.
    panel(cr, s, 126, 236, 772, 92);
    // Step grid, with every group of four columns shaded alike.
    panel(cr, s, 68, 332, 834, 226);
    // g takes 0 and 2, so two shades are drawn, at x 69 and x 429. Each is 178 wide: four 45-pixel
    // columns less 2.
    for (int g = 0; g < 4; g += 2) {
        cairo_new_path(cr);
        roundRect(cr, 69 + 45 * 4 * g, 336, 45 * 4 - 2, 218, 4);
        set(cr, s.grid);
        cairo_fill(cr);
    }
    // Bottom row.
    tray(cr, s, 0, 560, 910, 50, 0);
}

void paintPianoBackground(cairo_t* cr, const Skin& s)
{
    set(cr, s.base);
    cairo_paint(cr);
    // Radius 0 gives a square-cornered tray across the whole width.
    tray(cr, s, 0, 0, 910, 280, 0);
    set(cr, Rgb(120, 24, 10));
    // Draws a 5-pixel strip at y 38, then a 210-pixel dark field down to y 253, the same in either
    // skin.
    cairo_rectangle(cr, 0, 38, 910, 5);
    cairo_fill(cr);
    set(cr, Rgb(20, 20, 20));
    cairo_rectangle(cr, 0, 43, 910, 210);
    cairo_fill(cr);
}

// --- knobs ----------------------------------------------------------------------------------

struct KnobLook {
    Rgb body;
    Rgb arc;
    Rgb track;
    Rgb pointer;
};

void paintKnobFrame(cairo_t* cr, const KnobLook& k, double angleDeg)
{
    // One 64 × 64 frame, centred at (32, 32).
    const double cx = 32, cy = 32;
    auto rad = [](double deg) { return deg * M_PI / 180; };
    // Angles from twelve o'clock, clockwise; cairo counts from three o'clock.
    double start = rad(-135 - 90), end = rad(135 - 90), at = rad(angleDeg - 90);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_new_path(cr);
    // The track sweeps 270 degrees at radius 27.
    cairo_arc(cr, cx, cy, 27, start, end);
    set(cr, k.track);
    cairo_stroke(cr);
    // At the minimum angle the value arc is skipped, so only the track shows.
    if (at > start + 1e-6) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 27, start, at);
        set(cr, k.arc);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // Draws a body disc of radius 21 over the inner part, with an edge at 80 % of the body colour.
    cairo_arc(cr, cx, cy, 21, 0, 2 * M_PI);
    set(cr, k.body);
    cairo_fill_preserve(cr);
    set(cr, k.body.scaled(0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Angle 0 gives at = −90 degrees, so the pointer runs straight up, from radius 8 to radius 18.
    double dx = std::cos(at), dy = std::sin(at);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + dx * 8, cy + dy * 8);
    cairo_line_to(cr, cx + dx * 18, cy + dy * 18);
    cairo_set_line_width(cr, 3);
    set(cr, k.pointer);
    cairo_stroke(cr);
}

Painter knobStrip(KnobLook look)
{
    return [look](cairo_t* cr, double w, double h) {
        // Frames are stacked vertically, one per square of width w: 4480 / 64 gives 70.
        const int frames = int(h / w);
        for (int i = 0; i < frames; ++i) {
            cairo_save(cr);
            // Each frame is clipped to its 64-pixel slot and shifted there, so paintKnobFrame
            // always draws at the origin.
            cairo_rectangle(cr, 0, 64 * i, 64, 64);
            cairo_clip(cr);
            cairo_translate(cr, 0, 64 * i);
            // Angles spread evenly from −135 to +135. With 70 frames, frame 0 is −135, frame 69 is
            // 135 and frame 34 is about −2.
            paintKnobFrame(cr, look, -135 + 270.0 * i / (frames - 1));
            cairo_restore(cr);
        }
    };
}

// --- buttons --------------------------------------------------------------------------------

Painter toggle(Rgb fill, Rgb edge)
{
    // Insets the box by one pixel on each side of the image.
    return [fill, edge](cairo_t* cr, double w, double h) { box(cr, 1, 1, w - 2, h - 2, 4, fill, edge); };
}

Painter onToggle(Rgb colour, bool pressed)
{
    // Pressed darkens both the fill, to 72 %, and the edge, to 55 % instead of 78 %.
    Rgb fill = pressed ? colour.scaled(0.72) : colour;
    return toggle(fill, colour.scaled(pressed ? 0.55 : 0.78));
}

enum class Icon { Play, Stop, Rec, Backward, Forward };

// Coordinates are for the 40 × 40 transport images.
void paintIcon(cairo_t* cr, Icon icon, const Rgb& c)
{
    set(cr, c);
    switch (icon) {
    case Icon::Play:
        polygon(cr, {{15, 11}, {29, 20}, {15, 29}});
        break;
    case Icon::Stop:
        cairo_rectangle(cr, 13, 13, 14, 14);
        cairo_fill(cr);
        break;
    case Icon::Rec:
        cairo_new_path(cr);
        cairo_arc(cr, 20, 20, 7.5, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Icon::Backward:
        // Two triangles side by side, each closed and filled on its own.
        polygon(cr, {{19, 12}, {19, 28}, {10, 20}});
        polygon(cr, {{29, 12}, {29, 28}, {20, 20}});
        break;
    case Icon::Forward:
        polygon(cr, {{11, 12}, {20, 20}, {11, 28}});
        polygon(cr, {{21, 12}, {30, 20}, {21, 28}});
        break;
    }
}

Painter transport(Icon icon, bool on, Rgb accent)
{
    return [=](cairo_t* cr, double w, double h) {
        // The on image uses the accent colour with a white glyph; the off image uses a grey box
        // with a dark glyph.
        if (on)
            box(cr, 1, 1, w - 2, h - 2, 7, accent, accent.scaled(0.78));
        else
            box(cr, 1, 1, w - 2, h - 2, 7, Rgb(206, 208, 210), kOffEdge);
        paintIcon(cr, icon, on ? kWhite : kGlyph);
    };
}

Painter burger(bool pressed)
{
    return [=](cairo_t* cr, double w, double h) {
        if (pressed)
            box(cr, 1, 1, w - 2, h - 2, 7, kBlue, kBlue.scaled(0.78));
        else
            box(cr, 1, 1, w - 2, h - 2, 7, Rgb(206, 208, 210), kOffEdge);
        set(cr, pressed ? kWhite : kGlyph);
        // Draws three bars 3 pixels high, at y 12, 19 and 26.
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            roundRect(cr, 11, 12 + 7 * i, 18, 3, 1.5);
            cairo_fill(cr);
        }
    };
}

Painter stepButton(Rgb fill, Rgb edge)
{
    return [=](cairo_t* cr, double w, double h) { box(cr, 1, 1, w - 2, h - 2, 6, fill, edge); };
}

Painter stepMarker()
{
    return [](cairo_t* cr, double w, double h) {
        cairo_new_path(cr);
        // Strokes only, inset by 1.5 so the 3-pixel line stays inside the image; nothing is
        // filled.
        roundRect(cr, 1.5, 1.5, w - 3, h - 3, 6);
        cairo_set_line_width(cr, 3);
        set(cr, Rgb(0, 174, 240));
        cairo_stroke(cr);
    };
}

Painter signButton(bool plus, bool on)
{
    return [=](cairo_t* cr, double w, double h) {
        if (on)
            box(cr, 1, 1, w - 2, h - 2, 4, kYellow, kYellow.scaled(0.78));
        else
            box(cr, 1, 1, w - 2, h - 2, 4, kOffFill, kOffEdge);
        set(cr, on ? Rgb(60, 50, 0) : kGlyph);
        // Draws a 10 × 2 bar across the 20 × 20 image; plus adds a 2 × 10 bar through the same
        // centre, (10, 10).
        cairo_rectangle(cr, 5, 9, 10, 2);
        cairo_fill(cr);
        if (plus) {
            cairo_rectangle(cr, 9, 5, 2, 10);
            cairo_fill(cr);
        }
    };
}

Painter arrowButton(bool right, bool on)
{
    return [=](cairo_t* cr, double w, double h) {
        if (on)
            box(cr, 1, 1, w - 2, h - 2, 4, kBlue, kBlue.scaled(0.78));
        else
            box(cr, 1, 1, w - 2, h - 2, 4, kOffFill, kOffEdge);
        set(cr, on ? kWhite : kGlyph);
        if (right)
            polygon(cr, {{7, 5}, {14, 10}, {7, 15}});
        else
            polygon(cr, {{13, 5}, {6, 10}, {13, 15}});
    };
}

Painter roundButton(bool help, bool pressed)
{
    return [=](cairo_t* cr, double w, double h) {
        cairo_new_path(cr);
        // The circle has radius w / 2 − 1 so its stroke stays inside the image.
        cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
        set(cr, pressed ? Rgb(0, 143, 214) : Rgb(80, 80, 92));
        cairo_fill_preserve(cr);
        set(cr, Rgb(200, 200, 206));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // help draws a centred question mark; otherwise the button gets a cross whose ends sit 8.5
        // pixels in from each corner.
        if (help) {
            text(cr, "?", w / 2, h / 2, 16, true, false, kWhite);
        } else {
            set(cr, kWhite);
            cairo_set_line_width(cr, 2.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 8.5, 8.5);
            cairo_line_to(cr, w - 8.5, h - 8.5);
            cairo_move_to(cr, w - 8.5, 8.5);
            cairo_line_to(cr, 8.5, h - 8.5);
            cairo_stroke(cr);
        }
    };
}

enum class Wave { Saw, Square };

Painter waveButton(Wave wave, bool pressed)
{
    return [=](cairo_t* cr, double w, double h) {
        if (pressed)
            box(cr, 1, 1, w - 2, h - 2, 7, Rgb(210, 212, 214), kOffEdge);
        else
            box(cr, 1, 1, w - 2, h - 2, 7, Rgb(250, 250, 250), kOffEdge);
        cairo_new_path(cr);
        // For the 80 × 50 images: l = 12, r = 68, t = 13, b = 37 and mid = 40.
        const double l = 12, r = w - 12, t = 13, b = h - 13, mid = (l + r) / 2;
        // Saw draws two rising ramps, each followed by a vertical drop. Square draws two full
        // periods between l and r, each half period a quarter of that width.
        if (wave == Wave::Saw) {
            cairo_move_to(cr, l, b);
            cairo_line_to(cr, mid, t);
            cairo_line_to(cr, mid, b);
            cairo_line_to(cr, r, t);
            cairo_line_to(cr, r, b);
        } else {
            cairo_move_to(cr, l, b);
            cairo_line_to(cr, l, t);
            cairo_line_to(cr, (l + mid) / 2, t);
            cairo_line_to(cr, (l + mid) / 2, b);
            cairo_line_to(cr, mid, b);
            cairo_line_to(cr, mid, t);
            cairo_line_to(cr, (mid + r) / 2, t);
            cairo_line_to(cr, (mid + r) / 2, b);
            cairo_line_to(cr, r, b);
        }
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        set(cr, pressed ? kBlue.scaled(0.75) : kBlue);
        cairo_stroke(cr);
    };
}

// --- keys -----------------------------------------------------------------------------------

void paintWhiteKey(cairo_t* cr, double y, bool pressed)
{
    // A 26-pixel-wide key: a straight top edge and rounded bottom corners of radius 3, ending at y
    // + 209.5.
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5, y);
    cairo_line_to(cr, 25.5, y);
    cairo_arc(cr, 22.5, y + 206.5, 3, 0, M_PI / 2);
    cairo_arc(cr, 3.5, y + 206.5, 3, M_PI / 2, M_PI);
    cairo_close_path(cr);
    set(cr, pressed ? Rgb(206, 222, 236) : Rgb(250, 250, 250));
    cairo_fill_preserve(cr);
    set(cr, Rgb(120, 120, 120));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void paintBlackKey(cairo_t* cr, double y, bool pressed)
{
    // A black key 18 pixels wide, with its body ending at y + 132; the pressed key is drawn
    // lighter.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, 18, y);
    cairo_arc(cr, 15, y + 129, 3, 0, M_PI / 2);
    cairo_arc(cr, 3, y + 129, 3, M_PI / 2, M_PI);
    cairo_close_path(cr);
    set(cr, pressed ? Rgb(70, 78, 86) : Rgb(28, 28, 28));
    cairo_fill(cr);
    // A lighter front edge.
    cairo_new_path(cr);
    // The front edge ends at y + 128 either way, and is shorter when pressed: 10 pixels against
    // 16.
    roundRect(cr, 3, y + (pressed ? 118 : 112), 12, pressed ? 10 : 16, 2);
    set(cr, pressed ? Rgb(96, 104, 112) : Rgb(66, 66, 66));
    cairo_fill(cr);
}

// --- logos and icons ------------------------------------------------------------------------

void paintProductLogo(cairo_t* cr, double w, double h)
{
    // Centres condensed, bold, oblique text 4 pixels above the middle, then draws an underline 3
    // pixels tall, inset 22 pixels from each side.
    text(cr, "BRAKMOR", w / 2, h / 2 - 4, 36, true, true, Rgb(232, 96, 20), true);
    set(cr, Rgb(232, 96, 20));
    cairo_rectangle(cr, 22, h / 2 + 18, w - 44, 3);
    cairo_fill(cr);
}

void paintMakerLogo(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    // For the 128 × 128 image the disc radius is 56.
    cairo_arc(cr, w / 2, h / 2, w / 2 - 8, 0, 2 * M_PI);
    set(cr, Rgb(50, 52, 54));
    cairo_fill(cr);
    set(cr, kOrange);
    // The seven points are fixed for the 128 × 128 image, with the name text below them at y 100.
    polygon(cr, {{38, 36}, {52, 36}, {64, 72}, {76, 36}, {90, 36}, {70, 88}, {58, 88}});
    text(cr, "VELDRINAX", w / 2, 100, 10, true, false, kWhite);
}

void paintCheckmark(cairo_t* cr, double w, double h)
{
    // Fixed coordinates for the 24 × 24 image.
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 13);
    cairo_line_to(cr, 10, 19);
    cairo_line_to(cr, 20, 5);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set(cr, Rgb(230, 230, 230));
    cairo_stroke(cr);
}

void paintMidiIcon(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    roundRect(cr, 1, 1, w - 2, h - 2, 6);
    set(cr, Rgb(250, 250, 250));
    cairo_fill_preserve(cr);
    set(cr, Rgb(60, 60, 60));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // A socket ring of radius 11 around (16, 16).
    cairo_arc(cr, 16, 16, 11, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Five pins on a half circle and the key notch of the socket.
    for (int i = 0; i < 5; ++i) {
        // Angles π, 1.25π, 1.5π, 1.75π and 2π place the pins along the upper half of a circle of
        // radius 6.5, since y grows downward.
        double a = M_PI + M_PI * i / 4;
        cairo_new_path(cr);
        cairo_arc(cr, 16 + 6.5 * std::cos(a), 17 + 6.5 * std::sin(a), 1.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 14.5, 24, 3, 3);
    cairo_fill(cr);
}

void paintNksLabel(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    // A dark rounded label with a light edge and centred white text.
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    set(cr, Rgb(20, 20, 20));
    cairo_fill_preserve(cr);
    set(cr, Rgb(200, 200, 200));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, "NKS READY", w / 2, h / 2, 14, true, false, kWhite);
}

void paintBrowserLogo(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    roundRect(cr, 2, 2, w - 4, h - 4, 6);
    set(cr, Rgb(255, 128, 0));
    cairo_fill(cr);
    set(cr, kWhite);
    // Three white bars at y 11, 18.5 and 26 inside the orange square.
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        roundRect(cr, 10, 11 + 7.5 * i, 21, 3, 1.5);
        cairo_fill(cr);
    }
}

void paintShadow(cairo_t* cr, double w, double h)
{
    // A vertical gradient from 55 % black at the top to fully transparent at height h.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void paintSwitchTrack(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    roundRect(cr, 0, 0, w, h, 4);
    // Translucent grey at 25 % alpha, so the track takes on the colour beneath it.
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.25);
    cairo_fill(cr);
}

} // namespace

// Inserts the scale suffix before the last dot: knob_blue.png at 1.5 becomes knob_blue_1.5x.png,
// and at 2 it becomes knob_blue_2x.png; at 1.0 the name is kept.
std::string variantName(const std::string& name, double scale)
{
    if (scale == 1.0)
        return name;
    std::string suffix = scale == 1.5 ? "_1.5x" : "_" + std::to_string(int(scale)) + "x";
    size_t dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

std::vector<SkinImage> skinInventory()
{
    // Most images come in all three scales; images listed with one get only the 1.0 variant.
    const std::vector<double> all{1.0, 1.5, 2.0};
    const std::vector<double> one{1.0};
    std::vector<SkinImage> list;
    // Each entry holds the name, the logical width and height, the scales to produce and the
    // painter.
    auto add = [&](std::string name, int w, int h, Painter p, const std::vector<double>& scales) {
        list.push_back({std::move(name), w, h, scales, std::move(p)});
    };

    // Both themes share one painter and differ only in Skin; the dark images carry the dm_ prefix.
    add(
        "background.png", 910, 610, [](cairo_t* cr, double, double) { paintBackground(cr, kLight); }, all);
    add(
        "dm_background.png", 910, 610, [](cairo_t* cr, double, double) { paintBackground(cr, kDark); }, all);
    add(
        "piano_bg.png", 910, 280, [](cairo_t* cr, double, double) { paintPianoBackground(cr, kLight); }, all);
    add(
        "dm_piano_bg.png", 910, 280, [](cairo_t* cr, double, double) { paintPianoBackground(cr, kDark); }, all);

    // Track colours for the light and dark knob strips; in each strip the body and the value arc
    // share one colour.
    const Rgb lightTrack(204, 204, 204), darkTrack(64, 64, 62);
    // A 64 × 4480 image gives knobStrip 70 frames.
    add("knob_black.png", 64, 4480, knobStrip({{44, 44, 44}, {44, 44, 44}, lightTrack, kWhite}), all);
    add("knob_blue.png", 64, 4480, knobStrip({kBlue, kBlue, lightTrack, kWhite}), all);
    add("knob_red.png", 64, 4480, knobStrip({kRed, kRed, lightTrack, kWhite}), all);
    add("knob_green.png", 64, 4480, knobStrip({kGreen, kGreen, lightTrack, kWhite}), all);
    add("dm_knob_white.png", 64, 4480, knobStrip({{236, 236, 236}, {236, 236, 236}, darkTrack, {29, 29, 27}}), all);
    add("dm_knob_blue.png", 64, 4480, knobStrip({kBlue, kBlue, darkTrack, kWhite}), all);
    add("dm_knob_red.png", 64, 4480, knobStrip({kRed, kRed, darkTrack, kWhite}), all);
    add("dm_knob_green.png", 64, 4480, knobStrip({kGreen, kGreen, darkTrack, kWhite}), all);

    // Two frames stacked: unpressed at y 0 and pressed at y 210 in a 420-pixel image; black keys
    // use 132 in 264.
    add(
        "whitekey.png", 26, 420,
        [](cairo_t* cr, double, double) {
            paintWhiteKey(cr, 0, false);
            paintWhiteKey(cr, 210, true);
        },
        all);
    add(
        "blackkey.png", 18, 264,
        [](cairo_t* cr, double, double) {
            paintBlackKey(cr, 0, false);
            paintBlackKey(cr, 132, true);
        },
        all);
    add("shadow_piano.png", 910, 12, paintShadow, all);

    add("toggle.png", 20, 20, toggle(kOffFill, kOffEdge), all);
    const std::pair<const char*, Rgb> colours[] = {{"red", kRed},
                                                   {"blue", kBlue},
                                                   {"green", kGreen},
                                                   {"yellow", kYellow}};
    // Adds an unpressed and a pressed toggle for each of the four colours.
    for (const auto& [n, c] : colours) {
        add(std::string("toggle_") + n + ".png", 20, 20, onToggle(c, false), all);
        add(std::string("toggle_") + n + "_pressed.png", 20, 20, onToggle(c, true), all);
    }

    const struct {
        const char* name;
        Icon icon;
        Rgb accent;
    } transports[] = {{"backward", Icon::Backward, kOrange},
                      {"forward", Icon::Forward, kOrange},
                      {"play", Icon::Play, kGreen},
                      {"stop", Icon::Stop, kBlue},
                      {"rec", Icon::Rec, kRed}};
    // Adds off and on images for each of the five transport buttons.
    for (const auto& t : transports) {
        add(std::string(t.name) + "_off.png", 40, 40, transport(t.icon, false, t.accent), all);
        add(std::string(t.name) + "_on.png", 40, 40, transport(t.icon, true, t.accent), all);
    }

    add("switch.png", 20, 60, paintSwitchTrack, all);
    add("burger_off.png", 40, 40, burger(false), all);
    add("burger_pressed.png", 40, 40, burger(true), all);
    add("brakmor.png", 190, 70, paintProductLogo, all);
    add("logo_veldrinax.png", 128, 128, paintMakerLogo, all);
    add("wave_sawtooth.png", 80, 50, waveButton(Wave::Saw, false), all);
    add("wave_square.png", 80, 50, waveButton(Wave::Square, false), all);
    // The pressed wave image is the square wave in its pressed look.
    add("wave_pressed.png", 80, 50, waveButton(Wave::Square, true), all);
    add("step_off.png", 40, 40, stepButton(kOffFill, kOffEdge), all);
    add("step_on.png", 40, 40, stepButton(kOrange, kOrange.scaled(0.8)), all);
    add("step_pressed.png", 40, 40, stepButton(kOrange.scaled(0.75), kOrange.scaled(0.6)), all);
    add("step_selecta.png", 40, 40, stepMarker(), all);
    add("toggle_minus_off.png", 20, 20, signButton(false, false), all);
    add("toggle_minus_on.png", 20, 20, signButton(false, true), all);
    add("toggle_plus_off.png", 20, 20, signButton(true, false), all);
    add("toggle_plus_on.png", 20, 20, signButton(true, true), all);
    add("step_left_off.png", 20, 20, arrowButton(false, false), all);
    add("step_left_on.png", 20, 20, arrowButton(false, true), all);
    add("step_right_off.png", 20, 20, arrowButton(true, false), all);
    add("step_right_on.png", 20, 20, arrowButton(true, true), all);
    // The 8-pixel toggles call box directly, with radius 2 and no inset.
    add(
        "toggle_mini_off.png", 8, 8,
        [](cairo_t* cr, double w, double h) { box(cr, 0, 0, w, h, 2, kOffFill, kOffEdge); }, all);
    add(
        "toggle_mini_on.png", 8, 8,
        [](cairo_t* cr, double w, double h) { box(cr, 0, 0, w, h, 2, kYellow, kYellow.scaled(0.7)); }, all);
    add("quit.png", 26, 26, roundButton(false, false), all);
    add("quit_pressed.png", 26, 26, roundButton(false, true), all);
    add("help.png", 26, 26, roundButton(true, false), all);
    add("help_pressed.png", 26, 26, roundButton(true, true), all);
    // These three images are produced at scale 1.0 only.
    add("checkmark.png", 24, 24, paintCheckmark, one);
    add("midi-icon.png", 32, 32, paintMidiIcon, one);
    add("nkslogo.png", 120, 36, paintNksLabel, one);
    // 1.5 x 41 is not whole: that variant is left out.
    add("LOGO.QV.41x41.orange.png", 41, 41, paintBrowserLogo, {1.0, 2.0});
    return list;
}

} // namespace brakmor::artwork
