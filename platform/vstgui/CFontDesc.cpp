#include "CFontDesc.h"

#include <algorithm>
#include <cctype>
#include <pango/pango.h>

namespace VSTGUI {

namespace {

std::string lowered(const std::string& s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

CFontDesc::CFontDesc(UTF8StringPtr n, const CCoord& s, const int32_t st) : name(n ? n : ""), size(s), style(st) {}

CFontDesc::CFontDesc(const CFontDesc& font) : CBaseObject(font), name(font.name), size(font.size), style(font.style) {}

CFontDesc::~CFontDesc()
{
    invalidateDescription();
}

void CFontDesc::setName(UTF8StringPtr newName)
{
    name = newName ? newName : "";
    invalidateDescription();
}

void CFontDesc::setSize(CCoord newSize)
{
    size = newSize;
    invalidateDescription();
}

void CFontDesc::setStyle(int32_t newStyle)
{
    style = newStyle;
    invalidateDescription();
}

void CFontDesc::invalidateDescription()
{
    if (description)
        pango_font_description_free(description);
    description = nullptr;
}

const PangoFontDescription* CFontDesc::getPangoDescription() const
{
    if (description)
        return description;
    description = pango_font_description_new();
    std::string key = lowered(name);
    bool bold = (style & kBoldFace) != 0;
    if (key == "tahoma") {
        // Tahoma is the narrow sibling of the face DejaVu Sans follows: its condensed cut keeps
        // the labels within the widths the layout gives them.
        pango_font_description_set_family(description, "DejaVu Sans");
        pango_font_description_set_stretch(description, PANGO_STRETCH_SEMI_CONDENSED);
    } else if (key == "impact") {
        // A heavy condensed face whatever the style asks.
        pango_font_description_set_family(description, "DejaVu Sans");
        pango_font_description_set_stretch(description, PANGO_STRETCH_SEMI_CONDENSED);
        bold = true;
    } else if (key == "arial" || key.empty()) {
        pango_font_description_set_family(description, "Liberation Sans");
    } else {
        pango_font_description_set_family(description, name.c_str());
    }
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (style & kItalicFace) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    double px = size > 0 ? std::min(size, 1000.0) : 12;
    pango_font_description_set_absolute_size(description, px * PANGO_SCALE);
    return description;
}

bool CFontDesc::lineMetrics(double& ascent, double& descent) const
{
    // Tahoma sits higher on its line than its stand-in (2049 and 423 of 2048 units against
    // 1901 and 483): text centred in a low box would lose the tops of its capitals.
    if (lowered(name) == "tahoma") {
        ascent = 2049.0 / 2048.0;
        descent = 423.0 / 2048.0;
        return true;
    }
    return false;
}

SharedFont::SharedFont(UTF8StringPtr n, const CCoord& s, const int32_t st) : CFontDesc(n, s, st)
{
    // Made now, so that drawing only ever reads it.
    getPangoDescription();
}

namespace {
// Objects of the module, not of the heap: a plug-in that is unloaded takes them along.
SharedFont systemFont("Arial", 12);
SharedFont normalFontBig("Arial", 14);
SharedFont normalFont("Arial", 12);
SharedFont normalFontSmall("Arial", 11);
} // namespace

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;

} // namespace VSTGUI
