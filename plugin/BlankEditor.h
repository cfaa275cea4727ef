#pragma once
// The editor view the controller answers until the full editor is there: an empty frame of
// the view's 100 % size in the light skin's background colour.
#include "VSTGUIEditor.h"

namespace Steinberg::Vst {

class BlankEditor : public VSTGUIEditor {
public:
    explicit BlankEditor(EditController* editController);
    bool open(void* parent, const VSTGUI::PlatformType& type) override;
    void close() override;
};

} // namespace Steinberg::Vst
