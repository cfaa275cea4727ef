/*
 * Draws one string over a background bitmap, a filled back colour, or nothing when the label is
 * transparent. The label holds a counted reference on its font from construction to destruction.
 * setText marks the label dirty only when the text really changes. draw paints the background,
 * pulls the text rectangle in by the inset, draws the string and clears the dirty mark.
 */
#include "CTextLabel.h"

#include "CBitmap.h"
#include "CDrawContext.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& r, UTF8StringPtr txt, CBitmap* bitmap)
    : CControl(r, nullptr, -1, bitmap), text(txt ? txt : "")
{
    // The font gets remember here and forget in the destructor, so the label keeps it alive while
    // it uses it.
    setFont(kNormalFont);
}

CTextLabel::CTextLabel(const CTextLabel& l)
    : CControl(l),
      text(l.text),
      fontColor(l.fontColor),
      backColor(l.backColor),
      horiAlign(l.horiAlign),
      textInset(l.textInset)
{
    // The copy's font member starts null, so setFont takes a reference of the copy's own instead
    // of sharing the original's.
    setFont(l.font);
}

CTextLabel::~CTextLabel()
{
    if (font)
        font->forget();
}

void CTextLabel::setText(UTF8StringPtr txt)
{
    std::string t(txt ? txt : "");
    if (t == text)
        return;
    text = std::move(t);
    setDirty(true);
}

void CTextLabel::setFont(CFontRef f)
{
    // A null font is ignored and the old one stays, and the same font returns early so its count
    // is not raised twice.
    if (!f || f == font)
        return;
    f->remember();
    if (font)
        font->forget();
    font = f;
}

void CTextLabel::draw(CDrawContext* context)
{
    CRect r(getViewSize());
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, r);
    } else if (!getTransparency()) {
        context->setFillColor(backColor);
        context->drawRect(r, kDrawFilled);
    }
    if (!text.empty()) {
        // Only the aligned side moves horizontally (centred text keeps its width), e.g.
        // left-aligned in 0..100 with inset x 4 draws from 4; top and bottom always shrink by y.
        if (horiAlign == kLeftText)
            r.left += textInset.x;
        else if (horiAlign == kRightText)
            r.right -= textInset.x;
        r.top += textInset.y;
        r.bottom -= textInset.y;
        context->setFont(font);
        context->setFontColor(fontColor);
        context->drawString(text.c_str(), r, horiAlign, true);
    }
    setDirty(false);
}

} // namespace VSTGUI
