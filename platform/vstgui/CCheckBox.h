#pragma once
// A check box with an optional title to the right of the box. A left click toggles it: the
// value flips at the release over the box, inside one edit.
#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"

#include <string>

namespace VSTGUI {

class CCheckBox : public CControl {
public:
    CCheckBox(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, UTF8StringPtr title = nullptr);
    CCheckBox(const CCheckBox& box);
    ~CCheckBox() override;

    void setTitle(UTF8StringPtr title);
    const std::string& getTitle() const { return title; }
    // The box keeps a reference on the font.
    void setFont(CFontRef font);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setBoxFrameColor(const CColor& color) { boxFrameColor = color; }
    const CColor& getBoxFrameColor() const { return boxFrameColor; }
    void setBoxFillColor(const CColor& color) { boxFillColor = color; }
    const CColor& getBoxFillColor() const { return boxFillColor; }
    void setCheckMarkColor(const CColor& color) { checkMarkColor = color; }
    const CColor& getCheckMarkColor() const { return checkMarkColor; }

    // A change of state redraws at the next idle.
    void setValue(float val) override;
    bool isChecked() const { return getValue() > (getMin() + getMax()) * 0.5f; }
    // The square of the box, in the view's coordinates.
    CRect getBoxRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CView* newCopy() const override { return new CCheckBox(*this); }

private:
    std::string title;
    CFontRef font = nullptr;
    CColor fontColor{255, 255, 255, 255};
    CColor boxFrameColor{0, 0, 0, 255};
    CColor boxFillColor{255, 255, 255, 255};
    CColor checkMarkColor{255, 0, 0, 255};
    bool hilight = false;
};

} // namespace VSTGUI
