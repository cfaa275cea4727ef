#pragma once
// The VST 2 editor of a wrapped VST3 module: the controller's own view ("editor") inside the
// host's X11 window. The host's editor opcodes drive the view's attach and removal; its idle
// calls drive the view's timers and events through the module's run loop (Vst2RunLoop).
#include "AudioEffectX.h"

#include "IEditController.h"
#include "IPlugView.h"

namespace Steinberg::Vst {

class Vst2PlugViewEditor : public AEffEditor {
public:
    // The owner asks the host to size its window.
    Vst2PlugViewEditor(AudioEffectX* owner, IEditController* controller);
    ~Vst2PlugViewEditor() override;
    Vst2PlugViewEditor(const Vst2PlugViewEditor&) = delete;
    Vst2PlugViewEditor& operator=(const Vst2PlugViewEditor&) = delete;

    // The rectangle lives as long as this object; hosts keep the pointer.
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    bool isOpen() override { return attached; }

    // The view asks for a new size (its IPlugFrame's resizeView).
    bool resize(IPlugView* view, ViewRect* newSize);

private:
    class Frame;

    bool ensureView();
    void releaseView();
    void readSize();
    void takeSize(const ViewRect& r);

    AudioEffectX* host;
    IEditController* controller; // borrowed: the wrapper outlives its editor
    IPlugView* view = nullptr;   // one reference held
    Frame* frame = nullptr;
    ERect rect{};
    bool attached = false;
};

} // namespace Steinberg::Vst
