#pragma once
// Selects one of the 32 selectable patterns: four bank tabs A to D over two rows of four
// numbered cells. A click on a cell requests its pattern (value (n - 1) / 31 to the listener,
// tag 14); the requested cell blinks until the editor confirms that the engine plays it. A right
// click opens the editor's pattern menu; dragging from a cell drags the pattern out as MIDI.
#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"
#include "ControlCallbacks.h"

#include <array>

namespace VSTGUI {
class CVSTGUITimer;
}

class PatternSelector3 : public VSTGUI::CControl {
public:
    static constexpr int32_t kTag = 14;

    PatternSelector3(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener);
    PatternSelector3(const PatternSelector3& other);
    ~PatternSelector3() override;

    void setFont(VSTGUI::CFontRef newFont) { font = newFont; }
    // Tab letters and cell numbers; the skins differ.
    void setTextColor(const VSTGUI::CColor& colour) { textColour = colour; }
    const VSTGUI::CColor& getTextColor() const { return textColour; }
    VSTGUI::CFontRef getFont() const { return font; }
    // Called with the pattern number 1..32 of the cell and the pointer.
    void setRightClickCallback(RightClickCallback callback) { rightClickCallback = std::move(callback); }
    // The engine plays the pattern: a pending request for it becomes the current pattern.
    void confirmRequest(int patternNumber);

    int32_t getBank() const { return bank; }
    int32_t getCurrent() const { return current; }
    int32_t getRequested() const { return requested; }
    bool isRequestedBySetValue() const { return requestedBySetValue; }
    bool isBlinkOn() const { return blinkOn; }
    // Pattern number of the cell in row 1..2 and column 0..3 of the selected bank.
    int32_t cellPattern(int32_t row, int32_t column) const;
    VSTGUI::CRect tabRect(int32_t column) const;
    VSTGUI::CRect cellRect(int32_t row, int32_t column) const;

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CView* newCopy() const override { return new PatternSelector3(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setValue(float x) override;

private:
    int32_t columnWidth() const;
    int32_t rowHeight() const;
    // The slot under a point: column 0..3, row 0 (tabs) upwards.
    void slotAt(const VSTGUI::CPoint& where, int32_t& column, int32_t& row) const;
    void startTimer();

    int32_t rowsPerBank = 2;
    int32_t bank = 0;
    int32_t current = 1;
    int32_t requested = 0;
    int32_t blinkCounter = 0;
    int32_t blinkPeriod = 4;
    bool blinkOn = false;
    bool requestedBySetValue = false;
    VSTGUI::CFontRef font = nullptr;
    std::array<VSTGUI::CColor, 4> tabColours{VSTGUI::CColor(200, 51, 0, 255), VSTGUI::CColor(255, 128, 0, 255),
                                             VSTGUI::CColor(0, 170, 255, 255), VSTGUI::CColor(57, 181, 74, 255)};
    VSTGUI::CVSTGUITimer* blinkTimer = nullptr;
    RightClickCallback rightClickCallback;
    bool dragArmed = false;
    VSTGUI::CPoint pressPoint;
    VSTGUI::CColor textColour{255, 255, 255, 255};
};
