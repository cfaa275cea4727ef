#pragma once
// The small box of text the frame shows over a view after the mouse rested on it.
#include "CView.h"

#include <string>

namespace VSTGUI {

class TooltipView : public CView {
public:
    // Placed below and right of the mouse point, kept inside a frame of the given size.
    TooltipView(const std::string& text, const CPoint& mouse, CCoord frameWidth, CCoord frameHeight);

    const std::string& getText() const { return text; }
    void draw(CDrawContext* context) override;

private:
    std::string text;
};

} // namespace VSTGUI
