/*
 * Wraps the shared BrakmorEditor as the VST 2 editor of the program's Brakmor object. The
 * constructor registers it with the object as both editor and port. open and close bring the
 * VSTGUI frame up and down together with the AEffGUIEditor base, and idle pulls the object's news
 * before the editor's refresh timer runs. View-size requests come back through resizeWindow, which
 * asks the effect for the window size and then zooms the frame; on a refusal, keepViewSizeInUse
 * points the stored size setting back at the width on screen.
 */
#include "StandaloneEditor.h"

#include "BrakmorVst2.h"
#include "CFrame.h"
#include "HiddenParams.h"
#include "StandaloneControllerLink.h"

#include <algorithm>
#include <cmath>

StandaloneEditor::StandaloneEditor(Brakmor* object, VSTGUI::PlatformType type)
    : AEffGUIEditor(object), editor(std::make_unique<StandaloneControllerLink>(object)), platformType(type)
{
    // ERect is top, left, bottom, right, so the height goes third and the width last.
    rect = ERect{0, 0, int16_t(BrakmorEditor::kHeight), int16_t(BrakmorEditor::kWidth)};
    // The editor's size choice reaches the window only through this callback.
    editor.setViewResizeRequest([this](int32_t width, int32_t height) { resizeWindow(width, height); });
    editor.keepBackgroundsInNamedHosts();
    if (object) {
        object->setEditor(this);
        object->setEditorPort(this);
    }
}

StandaloneControllerLink* StandaloneEditor::link() const
{
    return static_cast<StandaloneControllerLink*>(editor.getControllerLink());
}

bool StandaloneEditor::open(void* parent)
{
    if (editor.isOpen())
        return false;
    // The base opens first; if the editor's frame fails, the base is closed again so the two never
    // stay half open.
    AEffGUIEditor::open(parent);
    if (!editor.open(parent, platformType, this)) {
        AEffGUIEditor::close();
        return false;
    }
    frame = editor.getFrame();
    // This program's own clock source is MIDI, not a host.
    editor.setHostSyncCaption("MIDI SYNC");
    // Read once per opening: a host known as an NKS host later changes them at the next.
    editor.setSwitchOnThreshold(link()->getButtonThreshold());
    // A stored size of 0.0 is not applied, so the frame keeps its starting size.
    if (const double size = link()->getHiddenParam(kViewSize); size != 0.0)
        editor.applyViewSize(size);
    return true;
}

void StandaloneEditor::close()
{
    if (!editor.isOpen())
        return;
    editor.close();
    frame = nullptr;
    AEffGUIEditor::close();
}

void StandaloneEditor::idle()
{
    // The object's news comes first so the refresh timer draws the latest state.
    link()->refreshEditor();
    editor.onRefreshTimer();
    AEffGUIEditor::idle();
}

void StandaloneEditor::resizeWindow(int32_t width, int32_t height)
{
    if (!frame || !effect)
        return;
    const std::string name = link()->getHostName();
    if (!static_cast<AudioEffectX*>(effect)->sizeWindow(width, height)) {
        keepViewSizeInUse();
        return;
    }
    // Zoom is taken against the unscaled kWidth: a width of 1.5 times kWidth gives a zoom of 1.5.
    const double zoom = double(width) / originalSize.getWidth();
    // Under this host name, "already there" is judged by the zoom; elsewhere by the frame's
    // rounded width matching the request. In both cases a size already in place does nothing more.
    if (name == "Renoise") {
        if (zoom == frame->getZoom())
            return;
    } else if (std::lround(frame->getWidth()) == width) {
        return;
    }
    frame->setZoom(zoom);
    // Keeps the top-left corner and sets the new extent, so getERect reports the new size.
    rect = ERect{rect.top, rect.left, int16_t(rect.top + height), int16_t(rect.left + width)};
    frameSizeChanged(width, height);
}

// A refused size leaves the window as it was; the size list and the stored setting go back
// to the size on screen, so neither names one the window does not have.
void StandaloneEditor::keepViewSizeInUse()
{
    constexpr int32_t kSizeRows = 4;
    const int32_t inUse = rect.right - rect.left;
    for (int32_t row = 0; row < kSizeRows; ++row) {
        int32_t w = 0, h = 0;
        BrakmorEditor::viewSizeFor(row, w, h);
        if (w != inUse)
            continue;
        // Rows map onto 0..1 in thirds: row 2 of 4 gives 2/3.
        const double value = double(row) / double(kSizeRows - 1);
        const double stored = link()->getHiddenParam(kViewSize);
        int32_t storedWidth = 0;
        // Multiplying by 4 turns the stored value back into a row: 2/3 gives 2.67, truncated to
        // row 2.
        BrakmorEditor::viewSizeFor(int32_t(stored * 4), storedWidth, h);
        // Written only when the stored size names another width, so a value that already matches
        // is left untouched.
        if (storedWidth != inUse)
            link()->setHiddenParam(kViewSize, value);
        return;
    }
}

void StandaloneEditor::setParameter(int32_t index, float value)
{
    // Indices outside the editor's control range, and calls while closed, are dropped.
    if (editor.isOpen() && index >= 0 && index < BrakmorEditor::kNumControls)
        editor.parameterChanged(index, value);
}

bool StandaloneEditor::onHiddenParamChanged(int32_t index, double)
{
    return editor.hiddenSettingChanged(index);
}

void StandaloneEditor::showPattern(const PatternMessage& message)
{
    editor.updatePatternDisplay(message);
}

void StandaloneEditor::showKeyboardNotes(const MidiInEvent* events, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Note-on and note-off become the MIDI status bytes 144 and 128 (channel 1); any other
        // event type is skipped.
        if (events[i].type == MidiInEvent::kNoteOn)
            editor.onMidiNote(144, events[i].note);
        else if (events[i].type == MidiInEvent::kNoteOff)
            editor.onMidiNote(128, events[i].note);
    }
}

void StandaloneEditor::setDistortionLabel(int32_t model)
{
    // Models outside 0..4 are shown as the nearest end of that range.
    editor.onDistoChanged(std::clamp(model, 0, 4));
}

void StandaloneEditor::setRandomFlags(int32_t flags)
{
    editor.onRandomFlags(flags);
}

void StandaloneEditor::refreshRandomFlags()
{
    // Also while closed: the request waits for the next idle.
    editor.refreshRandomFlags();
}
