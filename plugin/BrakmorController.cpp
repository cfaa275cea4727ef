/*
 * Holds the VST3 edit controller's parameter, MIDI-map and messaging logic. initialize reads the
 * host's name, builds every parameter from the parameter table and loads the hidden settings; the
 * PreSonus test must come first, since it changes the parameter flags. getMidiControllerAssignment
 * maps controller numbers onto parameters through mappedParameter. notify takes the processor's
 * messages: pattern and note data go to the editor while it is open, parameter payloads and start
 * values set parameters, and trigger and transport values set output parameters. The editor
 * pointer is null unless setEditor gave one, so each use of it is checked first.
 */
#include "BrakmorController.h"

#include "BrakmorEditor.h"
#include "BrakmorEditorView.h"

#include "EngineTypes.h"
#include "IHostApplication.h"
#include "MessagePayloads.h"
#include "ParameterTable.h"
#include "StringConvert.h"
#include "StringHelpers.h"
#include "UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Steinberg::Vst {

namespace {

// A null id never matches, so a message without an ID falls through every branch to the base
// class.
bool isId(FIDString id, const char* wanted)
{
    return id && std::strcmp(id, wanted) == 0;
}

// Controller number to parameter; pitch bend is answered even while "MIDI Assign" is off.
bool mappedParameter(int16 controller, ParamID& id)
{
    // Controllers 20 to 27 reach eight parameters in a row from kTuning: controller 23 gives
    // kTuning + 3.
    if (controller >= 20 && controller <= 27) {
        id = static_cast<ParamID>(kTuning + (controller - 20));
        return true;
    }
    // clang-format off
    switch (controller) {
    case kCtrlVolume: id = kVolume; return true;
    case 28: id = kWaveform; return true;
    case 29: id = kDisto; return true;
    case 30: id = kDistoParam1; return true;
    case 31: id = kDistoParam2; return true;
    case 102: id = kDelay; return true;
    case 103: id = kDelayVolume; return true;
    case 104: id = kDelayTime; return true;
    case 105: id = kDelayFeedback; return true;
    case 106: id = kDelayTune; return true;
    case 107: id = kDelayPingPong; return true;
    case 108: id = kDelaySync; return true;
    // The case label is the SDK's controller number; the assigned id is the plug-in's own
    // parameter of the same name at global scope.
    case Vst::kPitchBend: id = ::kPitchBend; return true;
    default: return false;
    }
    // clang-format on
}

} // namespace

BrakmorController::~BrakmorController() = default;

FUnknown* BrakmorController::createInstance(void*)
{
    // The cast picks one path to FUnknown; the class reaches FUnknown through several interfaces,
    // so a direct conversion would be ambiguous.
    return static_cast<IEditController*>(new BrakmorController);
}

tresult BrakmorController::initialize(FUnknown* context)
{
    // A controller that already has a host context refuses a second initialize.
    if (getHostContext())
        return kResultFalse;
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk)
        return result;
    editor = nullptr;

    readHostName(context);
    // Must be known before createParameters, whose flags depend on it.
    preSonusHost = containsNoCase(hostName, "PreSonus");

    addUnit(new Unit(u"Root", kRootUnitId, kNoParentUnitId, kNoProgramListId));
    createParameters();
    // Needs a connected peer, so this usually returns early; the processor's later "askpresonus"
    // message makes notify send it again.
    if (preSonusHost)
        sendSetPreSonus();

    loadHiddenDefaults();
    editor = nullptr;
    return kResultOk;
}

tresult BrakmorController::terminate()
{
    return EditControllerEx1::terminate();
}

void BrakmorController::readHostName(FUnknown* context)
{
    hostName.clear();
    FUnknownPtr<IHostApplication> app(context);
    if (!app)
        return;
    String128 name{};
    if (app->getName(name) != kResultOk)
        return;
    name[127] = 0; // a host may fill the whole buffer
    // Stops at the first zero unit; the PreSonus test runs on this narrowed text.
    for (size_t i = 0; i < 128 && name[i] != 0; ++i)
        hostName.push_back(static_cast<char>(name[i] & 0xFF));
}

void BrakmorController::createParameters()
{
    for (const ParameterSpec& spec : parameterTable()) {
        const std::u16string title = StringConvert::toUtf16(spec.title);
        const std::u16string unitText = StringConvert::toUtf16(spec.units);
        // On PreSonus hosts presonusFlags adjusts each parameter's flags from the table's.
        const int32 flags = preSonusHost ? presonusFlags(spec.id, spec.flags) : spec.flags;
        Parameter* p = nullptr;
        switch (spec.kind) {
        case ParamKind::Plain:
            p = new Parameter(title.c_str(), spec.id, unitText.c_str(), spec.defaultNormalized, spec.stepCount, flags,
                              kRootUnitId, u"");
            break;
        case ParamKind::List: {
            auto* list = new StringListParameter(title.c_str(), spec.id, unitText.c_str(), flags, kRootUnitId, u"");
            for (const char* entry : spec.strings)
                list->appendString(StringConvert::toUtf16(entry).c_str());
            p = list;
            break;
        }
        case ParamKind::Range:
            p = new RangeParameter(title.c_str(), spec.id, unitText.c_str(), spec.minPlain, spec.maxPlain,
                                   spec.defaultPlain, spec.stepCount, flags, kRootUnitId, u"");
            break;
        }
        // Only a parameter that addParameter returns gets its initial value, which replaces the
        // default given to the constructor.
        if (Parameter* added = parameters.addParameter(p))
            added->setNormalized(initialNormalized(spec));
    }
}

void BrakmorController::loadHiddenDefaults()
{
    ::loadHiddenDefaults(hidden);
}

void BrakmorController::sendSetPreSonus()
{
    if (!getPeer())
        return;
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return;
    message->setMessageID("FloatMessage");
    if (IAttributeList* attributes = message->getAttributes()) {
        attributes->setFloat("setpresonus", 1.0);
        sendMessage(message);
    }
}

tresult BrakmorController::setParamNormalized(ParamID tag, ParamValue value)
{
    const tresult result = EditControllerEx1::setParamNormalized(tag, value);
    // Any base result other than kResultTrue, such as an unknown tag, is reported as kResultFalse.
    if (result != kResultTrue)
        return kResultFalse;
    // The host re-asks getMidiControllerAssignment after this restart, so the new "MIDI Assign"
    // value takes effect there.
    if (tag == kMidiAssign)
        restartComponent(kMidiCCAssignmentChanged);
    return kResultOk;
}

IPlugView* BrakmorController::createView(FIDString name)
{
    // Only the view named "editor" exists; any other or null name gets no view.
    if (!name || std::strcmp(name, "editor") != 0)
        return nullptr;
    // The editor's own size: one row taller would leave a row of the host's window unpainted.
    ViewRect size{0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight};
    return new BrakmorEditorView(this, &size);
}

tresult BrakmorController::getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber midiControllerNumber,
                                                       ParamID& id)
{
    // "MIDI Assign" at 0 blocks every controller but pitch bend; the channel is ignored. With it
    // on, controller kCtrlVolume on bus 0 yields kVolume.
    if (getParamNormalized(kMidiAssign) == 0.0 && midiControllerNumber != Vst::kPitchBend)
        return kResultFalse;
    if (busIndex != 0)
        return kResultFalse;
    ParamID mapped = 0;
    if (!mappedParameter(midiControllerNumber, mapped))
        return kResultFalse;
    id = mapped;
    return kResultOk;
}

tresult BrakmorController::onLiveMIDIControllerInput(int32, int16, CtrlNumber)
{
    // MIDI learn is declined: assignments come only from the fixed map.
    return kResultFalse;
}

tresult BrakmorController::receiveText(const char8* text)
{
    // Text is only logged to stderr.
    if (text)
        std::fprintf(stderr, "[BrakmorController] received: %s\n", text);
    return kResultOk;
}

void BrakmorController::applyControllerParams(const void* data, uint32 size)
{
    const auto params = decodeControllerParamsMessage(data, size);
    if (!params)
        return;
    // A parameter's ID is its index in the payload; NaN marks an entry the sender left unset.
    for (ParamID id = 0; id < static_cast<ParamID>(params->parameters.size()); ++id) {
        if (!std::isnan(params->parameters[id]))
            setParamNormalized(id, params->parameters[id]);
    }
    for (int i = 0; i < Payload::kNumHiddenParams; ++i) {
        const double v = params->hidden[i];
        // NaN fails both comparisons, so it is skipped like any value outside 0 to 1.
        if (v >= 0.0 && v <= 1.0)
            hidden.values[i] = v;
    }
    // The editor is told only after all hidden values are stored.
    if (editor)
        editor->hiddenSettingsChanged();
}

bool BrakmorController::editorOpen() const
{
    return editor && editor->isOpen();
}

tresult BrakmorController::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const FIDString id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    // Without attributes there is nothing to read; the base class handles the message.
    if (!attributes)
        return EditControllerEx1::notify(message);

    if (isId(id, "BinaryMessage")) {
        const void* data = nullptr;
        uint32 size = 0;
        // For the open editor; dropped when none is open.
        if (attributes->getBinary("PatternData", data, size) == kResultOk) {
            // A payload that fails to decode falls through to the other attribute checks.
            if (const auto pattern = decodePatternMessage(data, size)) {
                if (editorOpen())
                    editor->updatePatternDisplay(*pattern);
                return kResultOk;
            }
        }
        if (attributes->getBinary("MidiNote", data, size) == kResultOk) {
            MidiNoteRecord notes[64];
            // At most 64 records are read; type 1 becomes status 144 (note on), type 2 becomes 128
            // (note off), and other types are skipped.
            const int count = decodeMidiNotes(data, size, notes, 64);
            // The loop ends early if the editor closes while the notes are being delivered.
            for (int i = 0; i < count && editorOpen(); ++i) {
                if (notes[i].type == 1)
                    editor->onMidiNote(144, notes[i].note);
                else if (notes[i].type == 2)
                    editor->onMidiNote(128, notes[i].note);
            }
            return kResultOk;
        }
        if (attributes->getBinary("UpdateControllerParams", data, size) == kResultOk &&
            size == Payload::kControllerParamsSize) {
            applyControllerParams(data, size);
            return kResultOk;
        }
        if (attributes->getBinary("StartValues", data, size) == kResultOk) {
            const auto values = decodeControllerParamsMessage(data, size);
            if (!values)
                return kResultFalse;
            // Once setComponentState has handed over the processor's state, the start values are
            // ignored.
            if (!stateHandedOver) {
                // Only what differs: a set of "MIDI Assign" asks the host for a restart.
                for (ParamID p = 0; p < static_cast<ParamID>(values->parameters.size()); ++p) {
                    const double v = values->parameters[p];
                    // 1.2 is clamped to 1.0; it is set only if the parameter is not already at
                    // 1.0.
                    if (std::isfinite(v) && std::clamp(v, 0.0, 1.0) != getParamNormalized(p))
                        setParamNormalized(p, std::clamp(v, 0.0, 1.0));
                }
            }
            return kResultOk;
        }
    } else if (isId(id, "DoubleMessage")) {
        double value = 0.0;
        if (attributes->getFloat("PatternTrigger", value) == kResultOk) {
            if (!std::isnan(value)) {
                value = std::clamp(value, 0.0, 1.0);
                // The parameter is set here and also reported to the host as an edit.
                setParamNormalized(kPatternTrigger, value);
                performEdit(kPatternTrigger, value);
            }
            return kResultOk;
        }
        // The pattern the sound uses, after a time without news: shown, not an edit.
        if (attributes->getFloat("CurrentPattern", value) == kResultOk) {
            if (!std::isnan(value))
                setParamNormalized(kPatternTrigger, std::clamp(value, 0.0, 1.0));
            return kResultOk;
        }
        // The processor's timer carries what output parameter changes carry in other hosts.
        constexpr std::pair<const char*, ParamID> kTransport[] = {{"HostPlaying", kHostPlaying},
                                                                  {"InternalPlaying", kInternalPlaying},
                                                                  {"HostTempo", kHostTempo}};
        // Any of the three names marks the message as handled, even when its value is NaN and
        // nothing is set.
        bool transport = false;
        for (const auto& [name, param] : kTransport) {
            if (attributes->getFloat(name, value) == kResultOk) {
                transport = true;
                if (!std::isnan(value))
                    setParamNormalized(param, std::clamp(value, 0.0, 1.0));
            }
        }
        if (transport)
            return kResultOk;
    } else if (isId(id, "IntMessage")) {
        int64 value = 0;
        // Only a PreSonus host answers the processor's question.
        if (attributes->getInt("askpresonus", value) == kResultOk && preSonusHost)
            sendSetPreSonus();
        if (attributes->getInt("DistoChanged", value) == kResultOk && editorOpen())
            editor->onDistoChanged(int32_t(std::clamp<int64>(value, 0, 4)));
        // The flags are a 32-bit word wherever they are kept.
        if (attributes->getInt("RandomFlags", value) == kResultOk && editorOpen() && value >= INT32_MIN &&
            value <= INT32_MAX)
            editor->onRandomFlags(int32_t(value));
    }
    return EditControllerEx1::notify(message);
}

} // namespace Steinberg::Vst
