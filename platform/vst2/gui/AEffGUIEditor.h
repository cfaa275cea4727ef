#pragma once
// The VST 2 editor over the GUI layer: the host asks for its rectangle, opens it in a
// window of its own, idles it and closes it. A control's gesture is reported to the host
// as the start and end of an edit. When the editor's frame changes size after the host has
// allowed it, the window that holds the frame is resized to match.
#include "AudioEffectX.h"
#include "VSTGUIEditorInterface.h"

#include <functional>

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);

    bool getRect(ERect** r) override;
    void idle() override;

    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // Resizes the window that holds the frame (client size in pixels). Without one set,
    // nothing follows the frame.
    using ParentResizer = std::function<void(int32_t width, int32_t height)>;
    void setParentResizer(ParentResizer resizer) { parentResizer = std::move(resizer); }

protected:
    // The frame now has this size: the parent window follows.
    void frameSizeChanged(int32_t width, int32_t height);

    ERect rect{};

private:
    ParentResizer parentResizer;
};
