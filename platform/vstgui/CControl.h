#pragma once
// A view with a value (0..1 by default), a tag, a default value and a listener. beginEdit and
// endEdit bracket a user's gesture; they reach the editor through the frame.
#include "CView.h"
#include "IControlListener.h"

namespace VSTGUI {

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, CBitmap* background = nullptr);
    CControl(const CControl& control);

    virtual void setValue(float val) { value = val; }
    virtual float getValue() const { return value; }
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    void setValueNormalized(float val);
    float getValueNormalized() const;

    virtual void setTag(int32_t val) { controlTag = val; }
    int32_t getTag() const { return controlTag; }
    virtual void setListener(IControlListener* l) { controlListener = l; }
    IControlListener* getListener() const { return controlListener; }

    // Tells the listener of a change made by the user.
    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }
    // Off for a control whose tag names no host parameter: its gestures stop at its listener.
    void setHostGestures(bool state) { hostGestures = state; }

private:
    IControlListener* controlListener;
    int32_t controlTag;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    int32_t editing = 0;
    bool hostGestures = true;
};

} // namespace VSTGUI
