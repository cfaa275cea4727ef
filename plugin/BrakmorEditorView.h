#pragma once
// The plug-in's editor view: the host's window around the editor. It hands the controls'
// gestures to the editor's link and runs the editor's refresh on the view's 100 ms timer.
#include "BrakmorEditor.h"
#include "VSTGUIEditor.h"

namespace Steinberg::Vst {

class BrakmorController;

class BrakmorEditorView : public VSTGUIEditor {
public:
    BrakmorEditorView(BrakmorController* controller, ViewRect* size);
    ~BrakmorEditorView() override;

    bool open(void* parent, const VSTGUI::PlatformType& type) override;
    void close() override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    // Hosts that ask the view for its size get the size setting's; every other host sets the
    // size and the view follows its width with the zoom.
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;

    BrakmorEditor& getEditor() { return editor; }

    OBJ_METHODS(BrakmorEditorView, VSTGUIEditor)

private:
    bool hostSizesFromSetting();
    int32_t windowPixels(int32_t viewPixels) const;

    BrakmorEditor editor;
};

} // namespace Steinberg::Vst
