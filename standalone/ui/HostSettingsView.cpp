/*
 * Builds the host settings page and passes its choices to the standalone host. The constructor
 * lays out labels, six drop-down lists and three check boxes, fills the lists from the host's
 * audio device and MIDI object, and adds the lists last. Each list and box reports to
 * valueChanged, which routes it by tag to one handler that changes the device or MIDI port and
 * then shows what the host actually runs. The host pointer may be null; the lists then stay empty
 * and no choice does anything.
 */
#include "HostSettingsView.h"

#include "AudioDevice.h"
#include "CCheckBox.h"
#include "CFontDesc.h"
#include "CTextLabel.h"
#include "DropDown2.h"
#include "HostApiNames.h"
#include "MidiIn.h"
#include "StandaloneHost.h"

#include <string>

using namespace VSTGUI;

namespace {
const CColor kListTextColour{255, 255, 255, 255};
const CColor kCheckMarkColour{0, 0, 255, 255};
constexpr float kGreyedAlpha = 0.5f;
// Every device choice plays on the first two outputs.
constexpr int32_t kFirstChannel = 0;

// Takes a width and height rather than a right and bottom edge: at(230, 80, 120, 24) is the
// rectangle from 230,80 to 350,104.
CRect at(CCoord left, CCoord top, CCoord width, CCoord height)
{
    return CRect(left, top, left + width, top + height);
}
} // namespace

// A single font, built on first use, serves every label of every such page.
CFontDesc* HostSettingsView::labelFont()
{
    static SharedFont font("TAHOMA", 16);
    return &font;
}

HostSettingsView::HostSettingsView(const CRect& size, StandaloneHost* h)
    : CViewContainer(size), host(h), hostApiNames(HostApiNames())
{
    // See-through: the settings page's own drawing shows behind the controls.
    setBackgroundColor(kTransparentCColor);

    addLabel(at(20, 80, 180, 24), "AUDIO DEVICE TYPE");
    // makeList does not add the list to the page: the loop at the end of the constructor adds all
    // six, so they lie above the labels and boxes.
    deviceTypeList = makeList(at(230, 80, 120, 24), kDeviceTypeTag);
    addLabel(at(20, 130, 180, 24), "OUTPUT DEVICE");
    outputDeviceList = makeList(at(230, 130, 320, 24), kOutputDeviceTag);
    addLabel(at(20, 180, 180, 24), "SAMPLERATE");
    sampleRateList = makeList(at(230, 180, 120, 24), kSampleRateTag);
    addLabel(at(20, 230, 180, 24), "BUFFER SIZE");
    bufferSizeList = makeList(at(230, 230, 120, 24), kBufferSizeTag);

    addLabel(at(20, 320, 180, 24), "MIDI IN DEVICE");
    // MIDI input always stays on: the box is checked, takes no clicks and is drawn at half
    // opacity, and only the port in the list beside it can change.
    midiInBox = addCheckBox(at(210, 320, 180, 24), kMidiInBoxTag, nullptr);
    midiInBox->setValue(1.f);
    midiInBox->setMouseEnabled(false);
    midiInBox->setAlphaValue(kGreyedAlpha);
    midiInList = makeList(at(230, 320, 320, 24), kMidiInTag);
    midiInList->setPlaceholder("No MIDI In Device");

    addLabel(at(20, 370, 180, 24), "MIDI OUT DEVICE");
    midiOutBox = addCheckBox(at(210, 370, 180, 24), kMidiOutBoxTag, nullptr);
    midiOutList = makeList(at(230, 370, 320, 24), kMidiOutTag);
    midiOutList->setPlaceholder("No MIDI Out Device");

    captureBox = addCheckBox(at(20, 460, 240, 24), kCaptureKeyboardTag, "CAPTURE KEYBOARD");
    showCaptureState();

    // Runs before the lists are added to the page; with no host or no audio device the audio lists
    // are left empty.
    fillLists();

    // An open list grows downward over what lies below it, so the upper lists go on top.
    for (DropDown2* list : {midiOutList, midiInList, bufferSizeList, sampleRateList, outputDeviceList, deviceTypeList})
        addView(list);
}

void HostSettingsView::addLabel(const CRect& r, const char* text)
{
    auto* label = new CTextLabel(r, text);
    label->setFont(labelFont());
    label->setTransparency(true);
    label->setHoriAlign(kRightText);
    addView(label);
}

DropDown2* HostSettingsView::makeList(const CRect& r, int32_t tag)
{
    auto* list = new DropDown2(r, this, tag);
    list->setAccentColor(kListTextColour);
    return list;
}

CCheckBox* HostSettingsView::addCheckBox(const CRect& r, int32_t tag, const char* title)
{
    auto* box = new CCheckBox(r, this, tag, title);
    box->setCheckMarkColor(kCheckMarkColour);
    addView(box);
    return box;
}

void HostSettingsView::fillLists()
{
    AudioDevice* audio = host ? host->getAudioDevice() : nullptr;
    if (audio) {
        for (int32_t type : audio->getHostApiTypes()) {
            const auto name = hostApiNames.find(type);
            // A host API type with no entry in hostApiNames is shown as its number, so type 7
            // would read "7".
            deviceTypeList->addEntry(name != hostApiNames.end() ? name->second : std::to_string(type), type);
        }
        deviceTypeList->selectById(audio->getCurrentHostApiType());
        // The output list holds only the devices of one host API, so it is filled for the current
        // type before the current device index is selected in it.
        fillOutputDevices(audio->getCurrentHostApiType());
        outputDeviceList->selectById(audio->getDeviceIndex());
        for (int32_t rate : audio->getSampleRates())
            sampleRateList->addEntry(std::to_string(rate), rate);
        sampleRateList->selectById(audio->getSampleRate());
        for (int32_t frames : audio->getBufferSizes())
            bufferSizeList->addEntry(std::to_string(frames), frames);
        bufferSizeList->selectById(audio->getBufferSize());
    }
    MidiIn* midi = host ? host->getMidiIn() : nullptr;
    if (midi) {
        const auto inputs = midi->getInPortNames();
        for (size_t i = 0; i < inputs.size(); ++i)
            midiInList->addEntry(inputs[i], int32_t(i));
        midiInList->selectById(midi->getOpenInPort());
        const auto outputs = midi->getOutPortNames();
        for (size_t i = 0; i < outputs.size(); ++i)
            midiOutList->addEntry(outputs[i], int32_t(i));
        // The out list gets no selection here; the box only shows whether any output port is open.
        midiOutBox->setValue(midi->getOpenOutPort() >= 0 ? 1.f : 0.f);
    }
}

// Dereferences the host and its audio device without a check, so callers must have checked both;
// invalid() redraws the list with its new entries.
void HostSettingsView::fillOutputDevices(int32_t hostApiType)
{
    outputDeviceList->clearEntries();
    for (const AudioDeviceEntry* device : host->getAudioDevice()->getDevicesOfHostApi(hostApiType))
        outputDeviceList->addEntry(device->name, device->index);
    outputDeviceList->invalid();
}

void HostSettingsView::valueChanged(CControl* control)
{
    // A MIDI control does nothing either while there is no audio device.
    if (!host || !host->getAudioDevice() || !control)
        return;
    const int32_t tag = control->getTag();
    // Controls tagged from kMidiInTag upward are ignored when the host has no MIDI object.
    if (tag >= kMidiInTag && !host->getMidiIn())
        return;
    switch (tag) {
    case kDeviceTypeTag:
        chooseDeviceType();
        break;
    case kOutputDeviceTag:
        chooseOutputDevice();
        break;
    case kSampleRateTag:
        if (const auto rate = sampleRateList->getSelectedEntry()) {
            host->getAudioDevice()->changeSampleRate(rate->id);
            // The device may refuse the rate, so the list is moved back to the rate it really runs
            // at.
            showDeviceRate(rate->id);
        }
        break;
    case kBufferSizeTag:
        if (const auto frames = bufferSizeList->getSelectedEntry())
            host->getAudioDevice()->changeBufferSize(frames->id);
        break;
    case kMidiInTag:
        chooseMidiIn();
        break;
    case kMidiOutTag:
        // With the box unchecked a port chosen here stays only a choice in the list; checking the
        // box opens it through switchMidiOut.
        if (midiOutBox->isChecked())
            chooseMidiOut();
        break;
    case kMidiOutBoxTag:
        switchMidiOut(control->getValue() != 0.f);
        break;
    case kCaptureKeyboardTag:
        host->setKeyboardCapture(control->getValue() != 0.f);
        showCaptureState();
        break;
    default:
        break;
    }
}

// Capture may have been turned on without the page (the command line), or the hook may
// have failed: the box shows what is in force.
void HostSettingsView::showCaptureState()
{
    if (host && captureBox)
        captureBox->setValue(host->isKeyboardCaptureOn() ? 1.f : 0.f);
}

void HostSettingsView::setVisible(bool state)
{
    if (state)
        showCaptureState();
    CViewContainer::setVisible(state);
}

void HostSettingsView::showDeviceRate(int32_t chosenRate)
{
    // If 96000 was chosen but the device runs at 48000, 48000 is selected again; a chosen rate of
    // -1 always differs, so the actual rate is then selected.
    const int32_t actual = host->getAudioDevice()->getSampleRate();
    if (actual != chosenRate)
        sampleRateList->selectById(actual);
}

void HostSettingsView::chooseDeviceType()
{
    const auto type = deviceTypeList->getSelectedEntry();
    if (!type)
        return;
    AudioDevice& audio = *host->getAudioDevice();
    // A new type refills the output list and switches to its first device, unless the list is
    // empty or that device's index is already the open one.
    fillOutputDevices(type->id);
    const auto first = outputDeviceList->getEntry(0);
    if (!first || first->id == audio.getDeviceIndex())
        return;
    // The new device may run at another rate, so the list shows whichever rate it now uses.
    audio.selectDevice(first->label, type->id, kFirstChannel);
    const auto shown = sampleRateList->getSelectedEntry();
    showDeviceRate(shown ? shown->id : -1);
}

void HostSettingsView::chooseOutputDevice()
{
    const auto device = outputDeviceList->getSelectedEntry();
    const auto type = deviceTypeList->getSelectedEntry();
    if (!device || !type)
        return;
    host->getAudioDevice()->selectDevice(device->label, type->id, kFirstChannel);
    const auto shown = sampleRateList->getSelectedEntry();
    showDeviceRate(shown ? shown->id : -1);
}

void HostSettingsView::chooseMidiIn()
{
    MidiIn& midi = *host->getMidiIn();
    const auto port = midiInList->getSelectedEntry();
    const int32_t current = midi.getOpenInPort();
    // Choosing the open port again does nothing; -1 means no port is open, else the old port is
    // closed before the new one opens, and it starts only if opening succeeded.
    if (!port || port->id == current)
        return;
    if (current != -1)
        midi.close(current);
    if (midi.open(port->id))
        midi.start(port->id);
}

void HostSettingsView::chooseMidiOut()
{
    MidiIn& midi = *host->getMidiIn();
    const auto port = midiOutList->getSelectedEntry();
    const int32_t current = midi.getOpenOutPort();
    if (!port || port->id == current)
        return;
    if (current != -1)
        midi.closeOut(current);
    // The result of opening is not checked, so the box can stay checked with no port open.
    midi.openOut(port->id);
}

void HostSettingsView::switchMidiOut(bool on)
{
    if (on) {
        // Opens the port selected in the list, if there is one and it is not already open.
        chooseMidiOut();
        return;
    }
    MidiIn& midi = *host->getMidiIn();
    const int32_t current = midi.getOpenOutPort();
    if (current != -1)
        midi.closeOut(current);
}

CMouseEventResult HostSettingsView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A hidden page takes the click itself, so none of its controls can react while the rest of
    // the settings page is shown.
    if (!isVisible())
        return kMouseEventHandled;
    // A click on the box toggles from what it shows, so it must show the truth first.
    showCaptureState();
    CPoint local(where);
    // The lists' sizes are in this container's coordinates, so the click point is moved into them
    // before testing.
    local.offset(-getViewSize().left, -getViewSize().top);
    // A click anywhere but on an open list closes it without a choice.
    for (DropDown2* list : {deviceTypeList, outputDeviceList, midiInList, midiOutList, sampleRateList, bufferSizeList})
        if (list->isOpen() && !list->getViewSize().pointInside(local))
            list->closeList(0);
    return CViewContainer::onMouseDown(where, buttons);
}
