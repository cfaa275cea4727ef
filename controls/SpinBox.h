#pragma once
// A whole number between a lowest and a highest, stepped by one per click with an accelerating
// repeat while held. Its value is the number's place in the range, (number - min) / (max - min).
#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"
#include "CVSTGUITimer.h"

#include <string>

class SpinBox : public VSTGUI::CControl {
public:
    SpinBox(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag, int32_t unused = 0);
    SpinBox(const SpinBox& box);
    ~SpinBox() override;
    SpinBox& operator=(const SpinBox&) = delete;

    void setMinNumber(int n);
    void setMaxNumber(int n) { maxNumber = n; }
    void setDefaultNumber(int n);
    void setEnabled(bool state);
    void setBackColor(const VSTGUI::CColor& colour) { backColour = colour; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    void setFont(VSTGUI::CFontDesc* newFont) { font = newFont; }

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CView* newCopy() const override { return new SpinBox(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    void setValue(float x) override;

    int32_t getNumber() const { return number; }
    // Shows a number from outside (the host's tempo) even while disabled; the next setValue
    // is never skipped as a repeat.
    void showNumber(int32_t n);
    const std::string& getText() const { return text; }
    bool isEnabled() const { return enabled; }
    int32_t getMinNumber() const { return minNumber; }
    int32_t getMaxNumber() const { return maxNumber; }
    int32_t getDefaultNumber() const { return defaultNumber; }
    const VSTGUI::CColor& getBackColor() const { return backColour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }
    VSTGUI::CFontDesc* getFont() const { return font; }

private:
    void makeTimers();
    void stopTimers();
    float numberValue() const;
    void report();
    void updateText();

    int32_t maxNumber = 64;
    int32_t minNumber = 0;
    int32_t number = 0;
    float lastReported = -1.f;
    bool enabled = true;
    std::string text = "0";
    VSTGUI::CVSTGUITimer* repeatTimer = nullptr;
    VSTGUI::CVSTGUITimer* delayTimer = nullptr;
    VSTGUI::CVSTGUITimer* accelTimer = nullptr;
    bool pressed = false;
    int32_t direction = 0;
    int32_t defaultNumber = 0;
    VSTGUI::CColor backColour{255, 255, 255, 255};
    VSTGUI::CColor fontColour{255, 166, 0, 255};
    VSTGUI::CFontDesc* font = VSTGUI::kNormalFontBig;
};
