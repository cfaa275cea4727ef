#pragma once
// The note and octave boxes of the step grid: a step's note name and octave, edited by dragging
// vertically or with the wheel, each change reported with the column and the new index.
#include "CColor.h"
#include "CFontDesc.h"
#include "CView.h"

#include <cstdint>
#include <functional>
#include <string>

// (column, new index) of a change made by the user.
using StepBoxCallback = std::function<void(int32_t id, int32_t index)>;

// What the two boxes share: drawing, dragging, the wheel and the display flags.
class StepBox : public VSTGUI::CView {
public:
    void setFont(VSTGUI::CFontRef newFont) { font = newFont; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    void setBackColor(const VSTGUI::CColor& colour) { backColour = colour; }
    void setCallback(StepBoxCallback callback) { changeCallback = std::move(callback); }
    void setDisabled(bool state) { disabled = state; }
    void setDimmed(bool state);
    void setBlank(bool state);

    bool isDisabled() const { return disabled; }
    bool isDimmed() const { return dimmed; }
    bool isBlank() const { return blank; }
    const std::string& getText() const { return text; }
    VSTGUI::CFontRef getFont() const { return font; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }
    const VSTGUI::CColor& getBackColor() const { return backColour; }
    const VSTGUI::CColor& getFrameColor() const { return frameColour; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

protected:
    StepBox(const VSTGUI::CRect& size, int32_t id, int32_t maxIndex, std::string text);
    StepBox(const StepBox&) = default;

    // The text shown for an index of the box's range.
    virtual std::string labelFor(int32_t i) const = 0;
    // Shows an index without reporting it.
    void show(int32_t i);

    int32_t id;
    int32_t index = 0;
    int32_t minIndex = 0;
    int32_t maxIndex;
    int32_t upperLimit;
    int32_t lowerLimit = 0;
    bool disabled = false;
    bool dragging = false;
    bool dimmed = false;
    bool blank = false;
    std::string text;
    VSTGUI::CFontRef font = VSTGUI::kNormalFontBig;
    VSTGUI::CColor backColour{255, 255, 255, 0};
    VSTGUI::CColor frameColour{127, 127, 127, 255};
    VSTGUI::CColor fontColour{255, 255, 255, 255};
    StepBoxCallback changeCallback;

private:
    void userChange(int32_t newIndex);
};

// Note name (C- to B-) of a step's note 1..60, shown as index note - 1.
class Notebox : public StepBox {
public:
    Notebox(const VSTGUI::CRect& size, int32_t id);

    void setFrameColor(const VSTGUI::CColor& colour) { frameColour = colour; }
    // Clamped to 0..59; clears the blank flag. Reports nothing.
    void setNote(int i);
    int32_t getNote() const { return index; }

    VSTGUI::CView* newCopy() const override { return new Notebox(*this); }

    static const std::string& noteName(int32_t i);

protected:
    std::string labelFor(int32_t i) const override { return noteName(i); }
};

// Octave -2 to +2 of a step's note, index 0..4.
class OctaveBox : public StepBox {
public:
    OctaveBox(const VSTGUI::CRect& size, int32_t id);

    // An index outside 0..4 is ignored. Reports nothing; leaves the blank flag alone.
    void setOctave(int i);
    int32_t getOctave() const { return index; }

    VSTGUI::CView* newCopy() const override { return new OctaveBox(*this); }

    static const std::string& octaveLabel(int32_t i);

protected:
    std::string labelFor(int32_t i) const override { return octaveLabel(i); }
};
