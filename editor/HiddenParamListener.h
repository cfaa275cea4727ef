#pragma once
// Listener of the settings page's three controls that are no host parameters (view size, dark
// skin, import with parameters): each control's tag is its setting's index.
#include "IControlListener.h"

class ControllerLink;

class HiddenParamListener : public VSTGUI::IControlListener {
public:
    explicit HiddenParamListener(ControllerLink* controllerLink) : link(controllerLink) {}

    void valueChanged(VSTGUI::CControl* control) override;

private:
    ControllerLink* link;
};
