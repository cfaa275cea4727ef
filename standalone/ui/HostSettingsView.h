#pragma once
// The standalone program's HOST SETTINGS page: the audio host API, output device, sample
// rate and buffer size, the MIDI input and output ports and the computer keyboard's notes.
// It drives the built-in host's devices directly, on the user-interface thread.
#include "CViewContainer.h"
#include "IControlListener.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace VSTGUI {
class CCheckBox;
class CControl;
class CFontDesc;
} // namespace VSTGUI

class DropDown2;
class StandaloneHost;

class HostSettingsView : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    enum Tag : int32_t {
        kDeviceTypeTag = 0,
        kOutputDeviceTag = 1,
        kSampleRateTag = 2,
        kBufferSizeTag = 3,
        kMidiInTag = 4,
        kMidiOutTag = 5,
        kMidiInBoxTag = 6,
        kMidiOutBoxTag = 7,
        kCaptureKeyboardTag = 8,
    };

    HostSettingsView(const VSTGUI::CRect& size, StandaloneHost* host);

    void valueChanged(VSTGUI::CControl* control) override;
    // Closes every open list the click is not on before the page handles it.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setVisible(bool state) override;

    // The label font of every host page, made once.
    static VSTGUI::CFontDesc* labelFont();

    DropDown2* getDeviceTypeList() const { return deviceTypeList; }
    DropDown2* getOutputDeviceList() const { return outputDeviceList; }
    DropDown2* getSampleRateList() const { return sampleRateList; }
    DropDown2* getBufferSizeList() const { return bufferSizeList; }
    DropDown2* getMidiInList() const { return midiInList; }
    DropDown2* getMidiOutList() const { return midiOutList; }
    VSTGUI::CCheckBox* getMidiOutBox() const { return midiOutBox; }
    VSTGUI::CCheckBox* getMidiInBox() const { return midiInBox; }
    VSTGUI::CCheckBox* getCaptureBox() const { return captureBox; }

private:
    void addLabel(const VSTGUI::CRect& r, const char* text);
    DropDown2* makeList(const VSTGUI::CRect& r, int32_t tag);
    VSTGUI::CCheckBox* addCheckBox(const VSTGUI::CRect& r, int32_t tag, const char* title);
    void fillLists();
    void fillOutputDevices(int32_t hostApiType);
    // The rate list follows the device's actual rate when a change ended elsewhere.
    void showDeviceRate(int32_t chosenRate);
    void chooseDeviceType();
    void chooseOutputDevice();
    void chooseMidiIn();
    void chooseMidiOut();
    void switchMidiOut(bool on);
    void showCaptureState();

    StandaloneHost* host;
    DropDown2* deviceTypeList = nullptr;
    DropDown2* outputDeviceList = nullptr;
    DropDown2* sampleRateList = nullptr;
    DropDown2* bufferSizeList = nullptr;
    DropDown2* midiInList = nullptr;
    DropDown2* midiOutList = nullptr;
    VSTGUI::CCheckBox* midiOutBox = nullptr;
    VSTGUI::CCheckBox* midiInBox = nullptr;
    VSTGUI::CCheckBox* captureBox = nullptr;
    std::unordered_map<int32_t, std::string> hostApiNames;
};
