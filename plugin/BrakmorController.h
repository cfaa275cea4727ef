#pragma once
// The VST3 edit controller: the host-visible parameters, the MIDI controller map, the
// editor's settings and the controller's end of the messages with the processor.
#include "EditController.h"

#include "HiddenParams.h"

class BrakmorEditor;

namespace Steinberg::Vst {

class BrakmorController : public EditControllerEx1, public IMidiMapping, public IMidiLearn {
public:
    BrakmorController() = default;
    ~BrakmorController() override;

    static FUnknown* createInstance(void* context);

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IConnectionPoint
    tresult notify(IMessage* message) override;

    // IEditController
    tresult setParamNormalized(ParamID tag, ParamValue value) override;
    // State calls (ControllerStateIO.cpp).
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    IPlugView* createView(FIDString name) override;

    // IMidiMapping
    tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    // IMidiLearn
    tresult onLiveMIDIControllerInput(int32 busIndex, int16 channel, CtrlNumber midiCC) override;

    tresult receiveText(const char8* text) override;

    void setEditor(BrakmorEditor* e) { editor = e; }
    BrakmorEditor* getEditor() const { return editor; }
    HiddenParams& hiddenParams() { return hidden; }
    const HiddenParams& hiddenParams() const { return hidden; }
    // The host's name as 8-bit text (the low byte of each UTF-16 unit).
    const std::string& getHostName() const { return hostName; }
    bool isPreSonusHost() const { return preSonusHost; }

    OBJ_METHODS(BrakmorController, EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiLearn)
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)

private:
    void readHostName(FUnknown* context);
    void createParameters();
    void loadHiddenDefaults();
    void sendSetPreSonus();
    void applyControllerParams(const void* data, uint32 size);
    void askRandomFlags();
    bool editorOpen() const;

    BrakmorEditor* editor = nullptr;
    HiddenParams hidden;
    std::string hostName;
    bool preSonusHost = false;
    // The host handed the processor's state over: it outweighs the processor's start values.
    bool stateHandedOver = false;
};

} // namespace Steinberg::Vst
