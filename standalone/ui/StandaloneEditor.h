#pragma once
// The editor inside the standalone program: the plug-in's editor as the VST 2 editor of the
// program's own object. The object pushes parameter and hidden-setting changes into it; the
// host's 10 ms idle runs its refresh; view sizes go through the host's size-window request
// and the window that holds the editor follows.
#include "AEffGUIEditor.h"
#include "BrakmorEditor.h"
#include "BrakmorEditorPort.h"
#include "CRect.h"

class Brakmor;
class StandaloneControllerLink;

class StandaloneEditor : public AEffGUIEditor, public BrakmorEditorPort {
public:
    // Becomes the object's editor (the object owns it from here) and hears its changes.
    // Headless tests open the frame offscreen.
    explicit StandaloneEditor(Brakmor* object, VSTGUI::PlatformType type = VSTGUI::PlatformType::kX11EmbedWindowID);

    bool open(void* parent) override;
    void close() override;
    bool isOpen() override { return editor.isOpen(); }
    void idle() override;

    // BrakmorEditorPort: the object's changes, on the window thread.
    void setParameter(int32_t index, float value) override;
    bool onHiddenParamChanged(int32_t index, double value) override;
    void showPattern(const PatternMessage& message) override;
    void showKeyboardNotes(const MidiInEvent* events, int32_t count) override;
    void setDistortionLabel(int32_t model) override;
    void setRandomFlags(int32_t flags) override;
    void refreshRandomFlags() override;

    BrakmorEditor& getEditor() { return editor; }
    const ERect& getERect() const { return rect; }

private:
    StandaloneControllerLink* link() const;
    // The editor's view size asks the host for this window size; a refusal changes nothing.
    void resizeWindow(int32_t width, int32_t height);
    void keepViewSizeInUse();

    BrakmorEditor editor;
    VSTGUI::PlatformType platformType;
    const VSTGUI::CRect originalSize{0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight};
};
