/*
 * Implements the controller half: parameter queries are answered from the ParameterContainer by
 * tag or index, and edits go to the host's component handler, with group edits sent to its
 * IComponentHandler2 side when the handler offers one. The knob mode is one process-wide atomic.
 * EditControllerEx1 adds an owned unit list, and each terminate clears its own state before
 * calling its base, so the chain ends in ComponentBase::terminate.
 */
#include "EditController.h"

#include "StringConvert.h"

namespace Steinberg::Vst {

// Circular until a host calls setKnobMode.
std::atomic<KnobMode> EditController::hostKnobMode{kCircularMode};

EditController::~EditController() = default;

tresult EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult EditController::terminate()
{
    // Parameters and handlers are released before the base gives up the host context and the peer.
    parameters.removeAll();
    componentHandler.reset();
    componentHandler2.reset();
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream*)
{
    return kNotImplemented;
}

tresult EditController::setState(IBStream*)
{
    return kNotImplemented;
}

tresult EditController::getState(IBStream*)
{
    return kNotImplemented;
}

int32 EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    const Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    info = p->getInfo();
    return kResultTrue;
}

tresult EditController::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    const Parameter* p = getParameterObject(tag);
    if (!p || !string)
        return kResultFalse;
    p->toString(valueNormalized, string);
    return kResultTrue;
}

tresult EditController::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    const Parameter* p = getParameterObject(tag);
    if (!p || !string)
        return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

ParamValue EditController::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    const Parameter* p = getParameterObject(tag);
    // An unknown tag passes the value through unchanged, in this conversion and in the reverse
    // one.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    const Parameter* p = getParameterObject(tag);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID tag)
{
    const Parameter* p = getParameterObject(tag);
    // An unknown tag reads as 0.0.
    return p ? p->getNormalized() : 0.0;
}

tresult EditController::setParamNormalized(ParamID tag, ParamValue value)
{
    Parameter* p = getParameterObject(tag);
    if (!p)
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    // Passing the current handler again changes nothing; otherwise both pointers are replaced
    // together, and componentHandler2 stays empty when the handler lacks IComponentHandler2.
    if (componentHandler.get() == handler)
        return kResultTrue;
    componentHandler = handler;
    componentHandler2 = FUnknownPtr<IComponentHandler2>(handler);
    return kResultTrue;
}

IPlugView* EditController::createView(FIDString)
{
    return nullptr;
}

tresult EditController::setKnobMode(KnobMode mode)
{
    // Only values from kCircularMode to kLinearMode are accepted; any other value leaves the
    // stored mode as it was.
    if (mode < kCircularMode || mode > kLinearMode)
        return kResultFalse;
    // Relaxed order suffices because the mode is a single value read on its own, with no other
    // data published alongside it.
    hostKnobMode.store(mode, std::memory_order_relaxed);
    return kResultTrue;
}

tresult EditController::openHelp(TBool)
{
    return kResultFalse;
}

tresult EditController::openAboutBox(TBool)
{
    return kResultFalse;
}

tresult EditController::beginEdit(ParamID tag)
{
    return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult EditController::performEdit(ParamID tag, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID tag)
{
    return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult EditController::startGroupEdit()
{
    // Without IComponentHandler2 these report kNotImplemented, while the single edits report
    // kResultFalse without a handler.
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::restartComponent(int32 flags)
{
    return componentHandler ? componentHandler->restartComponent(flags) : kResultFalse;
}

Unit::Unit(const TChar* name, UnitID unitId, UnitID parentUnitId, ProgramListID programListId)
{
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    info.programListId = programListId;
    // A null name is treated as empty; 128 is the length of the String128 field.
    StringConvert::copyTo(std::u16string_view(name ? name : u"", StringConvert::length(name, 128)), info.name, 128);
}

EditControllerEx1::~EditControllerEx1() = default;

tresult EditControllerEx1::terminate()
{
    // Units are dropped first, then the parameters and handlers through the base.
    units.clear();
    return EditController::terminate();
}

bool EditControllerEx1::addUnit(Unit* unit)
{
    if (!unit)
        return false;
    // owned adopts the caller's reference, so the caller must not release the unit after a
    // successful add.
    units.push_back(owned(unit));
    return true;
}

Unit* EditControllerEx1::getUnitByIndex(int32 index) const
{
    // A negative or too-large index gives nullptr.
    return index >= 0 && index < getUnitCount() ? units[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace Steinberg::Vst
