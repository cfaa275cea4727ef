#pragma once
// A font by name, size (pixels of the 100 % view) and style. Names the system lacks are
// mapped to Debian fonts of like metrics: Tahoma to DejaVu Sans Condensed, Impact to DejaVu
// Sans Condensed Bold, Arial to Liberation Sans; any other goes to fontconfig as it is.
#include "CBaseObject.h"
#include "VstGuiTypes.h"

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace VSTGUI {

class CFontDesc : public CBaseObject {
public:
    CFontDesc(UTF8StringPtr name = "", const CCoord& size = 0, const int32_t style = 0);
    CFontDesc(const CFontDesc& font);
    ~CFontDesc() override;

    const std::string& getName() const { return name; }
    const CCoord& getSize() const { return size; }
    const int32_t& getStyle() const { return style; }
    virtual void setName(UTF8StringPtr newName);
    virtual void setSize(CCoord newSize);
    virtual void setStyle(int32_t newStyle);

    // The pango description of the mapped font; owned by the font, valid until it changes.
    const PangoFontDescription* getPangoDescription() const;
    // Ascent and descent, in ems, of the font the name asks for where the mapped one sits
    // differently on its line; false to take the mapped font's own.
    bool lineMetrics(double& ascent, double& descent) const;

private:
    void invalidateDescription();

    std::string name;
    CCoord size;
    int32_t style;
    mutable PangoFontDescription* description = nullptr;
};

using CFontRef = CFontDesc*;

// A font of the whole process, which editors on any thread draw with at once: it is whole
// when made (its description too), never changes, and no count frees it; it lives as long
// as the module. Changes asked of it are ignored, as they would reach every editor.
class SharedFont final : public CFontDesc {
public:
    SharedFont(UTF8StringPtr name, const CCoord& size, const int32_t style = 0);

    void remember() override {}
    void forget() override {}
    void setName(UTF8StringPtr) override {}
    void setSize(CCoord) override {}
    void setStyle(int32_t) override {}
};

// Standard fonts of the platform, shared by every editor; they live as long as the program.
extern const CFontRef kSystemFont;      // Arial 12
extern const CFontRef kNormalFontBig;   // Arial 14
extern const CFontRef kNormalFont;      // Arial 12
extern const CFontRef kNormalFontSmall; // Arial 11

} // namespace VSTGUI
