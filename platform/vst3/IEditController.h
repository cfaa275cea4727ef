/*
 * Declares the controller-side interfaces: the edit controller that describes and converts
 * parameters, the handler through which it reports edits and changes to the host, and the optional
 * MIDI mapping and learn interfaces. Parameter values cross these calls normalized, and
 * normalizedParamToPlain and plainParamToNormalized convert to and from the parameter's own units.
 * Static checks at the end fix ParameterInfo to a set byte layout.
 */
#pragma once
// The controller side: edit controller, component handler, MIDI mapping.
#include "IBStream.h"
#include "IPluginBase.h"

namespace Steinberg {
// Only pointers to IPlugView are used here, so a declaration is enough.
class IPlugView;
}

namespace Steinberg::Vst {

struct ParameterInfo {
    // Bits OR-ed into flags; the bits between 4 and 15 are not used here.
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // A stepCount of 0 marks a continuous parameter; a positive count gives that many discrete
    // steps.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// One bit per kind of change; a controller ORs them into the argument of restartComponent.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

// Values for the mode passed to setKnobMode.
enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

namespace ViewType {
// The view name requestOpenEditor uses by default.
inline constexpr const char* kEditor = "editor";
}

// beginEdit and endEdit bracket the performEdit calls of one gesture on a parameter, and
// performEdit carries a normalized value.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    BRAKMOR_DECLARE_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

// A separate handler interface, found by querying the handler, that adds dirty state, editor
// requests and grouping of edits across parameters.
class IComponentHandler2 : public FUnknown {
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name = ViewType::kEditor) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    BRAKMOR_DECLARE_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

class IEditController : public IPluginBase {
public:
    // setComponentState hands the controller the processor's state so it can mirror its
    // parameters; setState and getState carry the controller's own state.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // Returns a new view, or null when the name is not one the controller serves.
    virtual IPlugView* createView(FIDString name) = 0;

    BRAKMOR_DECLARE_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;

    BRAKMOR_DECLARE_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

enum ControllerNumbers : int16 {
    kCtrlBankSelectMSB = 0,
    kCtrlModWheel = 1,
    kCtrlBreath = 2,
    kCtrlFoot = 4,
    kCtrlPortaTime = 5,
    kCtrlDataEntryMSB = 6,
    kCtrlVolume = 7,
    kCtrlBalance = 8,
    kCtrlPan = 10,
    kCtrlExpression = 11,
    kCtrlEffect1 = 12,
    kCtrlEffect2 = 13,
    kCtrlGPC1 = 16,
    kCtrlGPC2 = 17,
    kCtrlGPC3 = 18,
    kCtrlGPC4 = 19,
    kCtrlBankSelectLSB = 32,
    kCtrlDataEntryLSB = 38,
    kCtrlSustainOnOff = 64,
    kCtrlPortaOnOff = 65,
    kCtrlSustenutoOnOff = 66,
    kCtrlSoftPedalOnOff = 67,
    kCtrlLegatoFootSwOnOff = 68,
    kCtrlHold2OnOff = 69,
    kCtrlSoundVariation = 70,
    kCtrlFilterCutoff = 71,
    kCtrlReleaseTime = 72,
    kCtrlAttackTime = 73,
    kCtrlFilterResonance = 74,
    kCtrlDecayTime = 75,
    kCtrlVibratoRate = 76,
    kCtrlVibratoDepth = 77,
    kCtrlVibratoDelay = 78,
    kCtrlSoundCtrler10 = 79,
    kCtrlGPC5 = 80,
    kCtrlGPC6 = 81,
    kCtrlGPC7 = 82,
    kCtrlGPC8 = 83,
    kCtrlPortaControl = 84,
    kCtrlEff1Depth = 91,
    kCtrlEff2Depth = 92,
    kCtrlEff3Depth = 93,
    kCtrlEff4Depth = 94,
    kCtrlEff5Depth = 95,
    kCtrlDataIncrement = 96,
    kCtrlDataDecrement = 97,
    kCtrlNRPNSelectLSB = 98,
    kCtrlNRPNSelectMSB = 99,
    kCtrlRPNSelectLSB = 100,
    kCtrlRPNSelectMSB = 101,
    kCtrlAllSoundsOff = 120,
    kCtrlResetAllCtrlers = 121,
    kCtrlLocalCtrlOnOff = 122,
    kCtrlAllNotesOff = 123,
    kCtrlOmniModeOff = 124,
    kCtrlOmniModeOn = 125,
    kCtrlPolyModeOnOff = 126,
    kCtrlPolyModeOn = 127,
    // Values above 127 stand for MIDI messages that are not controllers. kCountCtrlNumber shares
    // 130 with kCtrlProgramChange, so a loop from 0 while below kCountCtrlNumber covers 0 to 129,
    // taking in aftertouch and pitch bend but not program change.
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132,
};

class IMidiMapping : public FUnknown {
public:
    // Reports in id which parameter the given controller number on a bus and channel drives.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;

    BRAKMOR_DECLARE_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

class IMidiLearn : public FUnknown {
public:
    // Receives live controller input so the controller can learn an assignment from it.
    virtual tresult onLiveMIDIControllerInput(int32 busIndex, int16 channel, CtrlNumber midiCC) = 0;

    BRAKMOR_DECLARE_IID(0x6B2449CC, 0x419740B5, 0xAB3C79DA, 0xC5FE5C86);
};

// Recognised only to be refused: parameters all live in the root unit.
struct IUnitInfo {
    // Declaring only the iid lets queryInterface compare against it without the interface having
    // any methods here.
    BRAKMOR_DECLARE_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

} // namespace Steinberg::Vst

#include <cstddef>
// flags ends at 792; the double at 776 gives the struct its 8-byte alignment.
static_assert(sizeof(Steinberg::Vst::ParameterInfo) == 792 && alignof(Steinberg::Vst::ParameterInfo) == 8);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, title) == 4);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, shortTitle) == 260);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, units) == 516);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, stepCount) == 772);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, unitId) == 784);
static_assert(offsetof(Steinberg::Vst::ParameterInfo, flags) == 788);
