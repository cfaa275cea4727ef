#pragma once
// A line of text over a background colour or bitmap.
#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"

#include <string>

namespace VSTGUI {

class CTextLabel : public CControl {
public:
    CTextLabel(const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr);
    CTextLabel(const CTextLabel& label);
    ~CTextLabel() override;

    virtual void setText(UTF8StringPtr text);
    const std::string& getText() const { return text; }
    // The label keeps a reference on the font.
    void setFont(CFontRef font);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    const CColor& getBackColor() const { return backColor; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    // Moves the text inwards from the side it is aligned to.
    void setTextInset(const CPoint& inset) { textInset = inset; }
    const CPoint& getTextInset() const { return textInset; }

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CTextLabel(*this); }

private:
    std::string text;
    CFontRef font = nullptr;
    CColor fontColor{255, 255, 255, 255};
    CColor backColor{0, 0, 0, 255};
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
};

} // namespace VSTGUI
