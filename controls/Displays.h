#pragma once
// Views that show text and images without holding a parameter value: a line of text, a line
// chosen from stored strings (the pattern-name display also drags the pattern out), the row
// labels of the step grid, the playing-step marker and the shadow over the keyboard.
#include "CColor.h"
#include "CFontDesc.h"
#include "CView.h"
#include "ControlOwner.h"

#include <string>
#include <vector>

namespace VSTGUI {
class IControlListener;
}

class SimpleDisplay : public VSTGUI::CView {
public:
    explicit SimpleDisplay(const VSTGUI::CRect& size);

    void setText(std::string newText);
    const std::string& getText() const { return text; }
    void setFont(VSTGUI::CFontRef newFont) { font = newFont; }
    VSTGUI::CFontRef getFont() const { return font; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }

    void draw(VSTGUI::CDrawContext* context) override;

private:
    std::string text;
    VSTGUI::CColor fontColour{255, 255, 255, 255};
    VSTGUI::CFontRef font = nullptr; // the context's font until one is set
};

class TouchDisplay : public VSTGUI::CView {
public:
    // owner: the editor for the display that drags the pattern out, else null.
    TouchDisplay(const VSTGUI::CRect& size, ControlOwner* owner);

    void setText(std::string newText);
    const std::string& getText() const { return text; }
    // Shows strings[i]; an index outside the list changes nothing.
    void selectString(int i);
    void setStrings(std::vector<std::string> list) { strings = std::move(list); }
    const std::vector<std::string>& getStrings() const { return strings; }
    void setFont(VSTGUI::CFontRef newFont) { font = newFont; }
    VSTGUI::CFontRef getFont() const { return font; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }
    bool dragsOut() const { return owner != nullptr; }
    // Room left of the text, for a display whose box border the background draws at its edge.
    void setTextInset(VSTGUI::CCoord left) { textInset = left; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    std::string text;
    std::vector<std::string> strings;
    VSTGUI::CFontRef font = VSTGUI::kNormalFont;
    VSTGUI::CColor fontColour{255, 255, 255, 255};
    VSTGUI::CPoint pressPoint;
    bool dragArmed = false;
    ControlOwner* owner;
    VSTGUI::CCoord textInset = 0;
};

// A row label drawn as a tag: a box with a pointed right end.
class LeftLabel : public VSTGUI::CView {
public:
    LeftLabel(const VSTGUI::CRect& size, std::string text);

    const std::string& getText() const { return text; }
    void setBackColor(const VSTGUI::CColor& colour) { backColour = colour; }
    const VSTGUI::CColor& getBackColor() const { return backColour; }
    void setFont(VSTGUI::CFontRef newFont) { font = newFont; }
    VSTGUI::CFontRef getFont() const { return font; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }

    void draw(VSTGUI::CDrawContext* context) override;

private:
    std::string text;
    VSTGUI::CColor backColour{255, 255, 255, 255};
    VSTGUI::CFontRef font = nullptr;
    VSTGUI::CColor fontColour{255, 255, 255, 255};
};

// The marker of the playing step over the 16 columns of the step grid: the marker image over
// the step's cell and a bar along the top of the cell.
class LedChaser : public VSTGUI::CView {
public:
    LedChaser(const VSTGUI::CRect& size, VSTGUI::CBitmap* bitmap);
    LedChaser(const LedChaser& other);
    ~LedChaser() override;

    // Takes effect at the next draw.
    void setPosition(int column) { position = column; }
    int getPosition() const { return position; }
    VSTGUI::CBitmap* getBitmap() const { return bitmap; }
    // The next draw draws nothing (the playing step lies on another page).
    void skipNextDraw() { skipDraw = true; }

    VSTGUI::CView* newCopy() const override { return new LedChaser(*this); }
    void draw(VSTGUI::CDrawContext* context) override;

private:
    int32_t position = 0;
    double stepWidth;
    VSTGUI::CColor barColour{0, 174, 240, 255};
    VSTGUI::CBitmap* bitmap;
    int32_t bitmapOffsetY = 5;
    bool skipDraw = false;
};

// One bitmap over the view: the shadow along the top of the keyboard's keys.
class Shadow : public VSTGUI::CView {
public:
    Shadow(const VSTGUI::CRect& size, VSTGUI::CBitmap* bitmap);
    Shadow(const Shadow& other);
    ~Shadow() override;

    VSTGUI::CView* newCopy() const override { return new Shadow(*this); }
    VSTGUI::CBitmap* getBitmap() const { return bitmap; }
    void draw(VSTGUI::CDrawContext* context) override;

private:
    VSTGUI::CBitmap* bitmap;
};
