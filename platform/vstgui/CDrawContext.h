#pragma once
// Drawing in view pixels of the 100 % view over one cairo context. The context's transform
// takes care of the frame's zoom, the screen's scale factor and the offsets of containers.
// Global alpha multiplies: setGlobalAlpha(a) gives a times the alpha in force at the last
// saveGlobalState, so a view drawn at half opacity inside a translucent container stays so.
#include "CColor.h"
#include "CFontDesc.h"
#include "CGraphicsPath.h"
#include "CGraphicsTransform.h"
#include "CRect.h"

#include <vector>

namespace VSTGUI {

class CBitmap;
using PointList = std::vector<CPoint>;

class CDrawContext {
public:
    enum PathDrawMode { kPathFilled, kPathFilledEvenOdd, kPathStroked };

    // scaleFactor: device pixels per view pixel (zoom times screen scale); the cairo context
    // must already carry that scale. The context is borrowed.
    CDrawContext(cairo_t* cr, double scaleFactor);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Draws a bitmap unscaled into rect, showing its part that starts at offset (view pixels
    // of the bitmap); a negative offset moves the image right or down inside rect.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);
    void drawString(UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign = kCenterText,
                    bool antialias = true);
    CCoord getStringWidth(UTF8StringPtr string);
    void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
    void drawPolygon(const PointList& polygonPointList, const CDrawStyle drawStyle = kDrawStroked);
    void drawLine(const CPoint& start, const CPoint& end);
    CGraphicsPath* createGraphicsPath();
    void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled);

    void setFillColor(const CColor& color);
    const CColor& getFillColor() const { return state.fillColor; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return state.frameColor; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return state.fontColor; }
    // size and style override the font's own when not negative.
    void setFont(const CFontRef font, const CCoord& size = 0, const int32_t& style = -1);
    CFontRef getFont() const { return state.font; }
    void setLineWidth(CCoord width);
    CCoord getLineWidth() const { return state.lineWidth; }
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return state.drawMode; }
    void setGlobalAlpha(float newAlpha);
    float getGlobalAlpha() const { return state.globalAlpha; }
    // Clip rectangle in the current coordinates; the new clip lies inside the old one.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;

    void saveGlobalState();
    void restoreGlobalState();

    // Moves and scales what follows until the object goes out of scope.
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& transform);
        ~Transform();
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
        CGraphicsTransform oldTransform;
        double oldMatrix[6];
    };

    // Device pixels per view pixel, including every Transform in force.
    double getScaleFactor() const;
    // The origin of the current coordinates, in the coordinates of the frame.
    CPoint getOffset() const;
    cairo_t* getCairo() const { return cr; }

private:
    struct State {
        CColor fillColor{255, 255, 255, 255};
        CColor frameColor{0, 0, 0, 255};
        CColor fontColor{255, 255, 255, 255};
        CFontRef font = nullptr;
        CCoord fontSize = -1;
        int32_t fontStyle = -1;
        CCoord lineWidth = 1;
        CDrawMode drawMode{kAliasing};
        float globalAlpha = 1.f;
        float inheritedAlpha = 1.f;
        CGraphicsTransform transform; // current coordinates to those of the frame
        CRect deviceClip;             // in device pixels, exact: cairo keeps a clip rounded
    };

    void setSourceColor(const CColor& color);
    void applyAntialias();

    cairo_t* cr;
    double baseScale;
    State state;
    std::vector<State> stack;
    friend class Transform;
};

} // namespace VSTGUI
