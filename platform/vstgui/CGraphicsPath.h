#pragma once
// A path of rectangles, rounded rectangles and lines, drawn filled or stroked by a context.
#include "CBaseObject.h"
#include "CRect.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace VSTGUI {

class CGraphicsPath : public CBaseObject {
public:
    CGraphicsPath() = default;

    void addRect(const CRect& rect);
    void addRoundRect(const CRect& rect, CCoord radius);
    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    void closeSubpath();

    // Replays the path onto a cairo context (in its current user space).
    void apply(cairo_t* cr) const;
    bool isEmpty() const { return elements.empty(); }

private:
    enum class Kind { Rect, RoundRect, Begin, Line, Close };
    struct Element {
        Kind kind;
        CRect rect;
        CCoord radius;
    };
    std::vector<Element> elements;
};

} // namespace VSTGUI
