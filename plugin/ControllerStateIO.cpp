// The controller's state calls: the processor's state (parameters only) and its own.
#include "BrakmorController.h"
#include "ControllerState.h"
#include "IMessage.h"
#include "ProcessorStateStream.h"

namespace Steinberg::Vst {

tresult BrakmorController::setComponentState(IBStream* state)
{
    // The processor's parser: both sides take or refuse the same bytes.
    const auto parsed = readComponentState(state);
    // A stream the parser refuses changes nothing.
    if (!parsed)
        return kResultFalse;
    for (const ParameterValue& p : controllerParameters(*parsed))
        setParamNormalized(p.id, p.value);
    // From now on the processor's start values are ignored in notify.
    stateHandedOver = true;
    // The processor answers with a "RandomFlags" message, which notify passes to the open editor.
    if (editor)
        askRandomFlags();
    return kResultOk;
}

tresult BrakmorController::setState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    IBStreamer in(state, kLittleEndian);
    const auto values = readControllerState(in);
    if (!values)
        return kResultFalse;
    for (int i = 0; i < ControllerStateFormat::kValues; ++i)
        if ((*values)[size_t(i)] >= 0.0 && (*values)[size_t(i)] <= 1.0)
            hidden.values[i] = (*values)[size_t(i)];
    return kResultOk;
}

tresult BrakmorController::getState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    IBStreamer out(state, kLittleEndian);
    // The state is written little-endian, the same byte order that setState reads.
    return writeControllerState(out, hidden.values, hidden.count) ? kResultOk : kResultFalse;
}

void BrakmorController::askRandomFlags()
{
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return;
    message->setMessageID("IntMessage");
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setInt("GetRandomFlags", 1);
    sendMessage(message);
}

} // namespace Steinberg::Vst
