/*
 * Connects the C record a VST 2 host calls to the C++ plug-in object. Free functions stored in the
 * record recover the object through fromEffect, which accepts a record only if its magic and
 * dispatcher match, and then forward each call. AudioEffect::dispatcher turns base opcodes into
 * virtual calls, and AudioEffectX::dispatcher answers the later ones before falling back to it.
 * Calls the other way go through callHost, which hands the host this object's record. effClose is
 * the last call, because it deletes the object.
 */
#include "AudioEffectX.h"

#include <cstring>

namespace {

// No exception may reach the host: a throwing call answers as if it did nothing.
intptr_t dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // A record not made by this code is answered with 0 instead of being cast.
    AudioEffect* self = AudioEffect::fromEffect(e);
    if (!self)
        return 0;
    try {
        // close() runs first, while the object is still whole. The record lives inside the object,
        // so after delete e dangles and only the literal 1 is returned.
        if (opcode == effClose) {
            self->dispatcher(opcode, index, value, ptr, opt);
            delete self;
            return 1;
        }
        return self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void processReplacingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    // If processing throws, the output buffers keep whatever was written before the throw.
    if (AudioEffect* self = AudioEffect::fromEffect(e)) {
        try {
            self->processReplacing(inputs, outputs, frames);
        } catch (...) {
        }
    }
}

// The old accumulating call is never asked for by the hosts of today: it plays silence.
void processEffect(AEffect*, float**, float**, int32_t) {}

void setParameterEffect(AEffect* e, int32_t index, float value)
{
    if (AudioEffect* self = AudioEffect::fromEffect(e)) {
        try {
            self->setParameter(index, value);
        } catch (...) {
        }
    }
}

float getParameterEffect(AEffect* e, int32_t index)
{
    if (AudioEffect* self = AudioEffect::fromEffect(e)) {
        try {
            return self->getParameter(index);
        } catch (...) {
        }
    }
    return 0.0f;
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback master, int32_t programs, int32_t params)
    : audioMaster(master), numPrograms(programs), numParams(params)
{
    // fromEffect checks magic and dispatcher before reading object back. Flags start at zero, so
    // effFlagsCanReplacing is set only when a derived class calls canProcessReplacing.
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatchEffect;
    cEffect.process = &processEffect;
    cEffect.setParameter = &setParameterEffect;
    cEffect.getParameter = &getParameterEffect;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = &processReplacingEffect;
}

AudioEffect::~AudioEffect()
{
    // The editor is owned, so it is deleted with the effect.
    delete editor;
}

AudioEffect* AudioEffect::fromEffect(AEffect* e)
{
    if (!e || e->magic != kEffectMagic || e->dispatcher != &dispatchEffect)
        return nullptr;
    return static_cast<AudioEffect*>(e->object);
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* e)
{
    // Passing the current editor again keeps it; any other value, null included, deletes the old
    // one first.
    if (editor != e)
        delete editor;
    editor = e;
    setFlag(effFlagsHasEditor, e != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The value is applied locally before the host is told, so getParameter already answers the
    // new value during the callback.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Out-of-range program numbers are ignored, leaving curProgram as it was.
        if (value >= 0 && value < numPrograms)
            setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(int32_t(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        // The editor fills *ptr with a pointer to its rectangle, and its bool comes back as 1 or
        // 0.
        return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
        return editor ? editor->open(ptr) : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effGetChunk:
        // The return value is passed on as the chunk's byte size; a nonzero index becomes
        // isPreset.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // value is the chunk size in bytes and is narrowed to int32_t. Anything negative or above
        // INT32_MAX, for example 3000000000, is refused before setChunk sees it.
        if (value < 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, int32_t(value), index != 0);
    default:
        return 0;
    }
}

AudioEffectX::AudioEffectX(audioMasterCallback master, int32_t programs, int32_t params)
    : AudioEffect(master, programs, params)
{
}

int32_t AudioEffectX::getPlugCategory()
{
    // Only the synth flag is consulted: when set by isSynth it gives kPlugCategSynth, otherwise
    // kPlugCategUnknown.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        // Here value carries the category and index the program number.
        return ptr && getProgramNameIndexed(int32_t(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetInputProperties:
        return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetVstVersion:
        return getVstVersion();
    default:
        // Any opcode not handled here, including all the base ones, goes to
        // AudioEffect::dispatcher.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The host answers with a pointer cast to intptr_t. Without a host callHost gives 0, so the
    // result is null. filter travels in value.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as accepted.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // text must hold kVstMaxVendorStrLen bytes. It is emptied first so that a silent host leaves
    // an empty string, and byte 63 is forced to zero so the result is always terminated.
    text[0] = 0;
    const bool ok = callHost(audioMasterGetVendorString, 0, 0, text) != 0;
    text[kVstMaxVendorStrLen - 1] = 0;
    return ok;
}

bool AudioEffectX::getHostProductString(char* text)
{
    text[0] = 0;
    // The same guard as above, sized by kVstMaxProductStrLen.
    const bool ok = callHost(audioMasterGetProductString, 0, 0, text) != 0;
    text[kVstMaxProductStrLen - 1] = 0;
    return ok;
}

int32_t AudioEffectX::canHostDo(const char* text)
{
    // The host callback takes a non-const pointer, hence the cast; the answer is narrowed to
    // int32_t.
    return int32_t(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}
