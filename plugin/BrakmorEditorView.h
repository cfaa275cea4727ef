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
    // The editor's frame, also while it opens.
    VSTGUI::CFrame* getFrame() const override { return editor.getFrame(); }

    BrakmorEditor& getEditor() { return editor; }

protected:
    // A width that one of the view sizes gives stands for that size's exact zoom.
    double zoomForWidth(int32 width) const override;

    OBJ_METHODS(BrakmorEditorView, VSTGUIEditor)

private:
    bool hostSizesFromSetting();

    BrakmorEditor editor;
};

} // namespace Steinberg::Vst
