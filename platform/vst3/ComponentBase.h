#pragma once
// Common base of processor and controller: host context, peer connection and messages.
#include "FObject.h"
#include "IHostApplication.h"
#include "IMessage.h"
#include "IPluginBase.h"

namespace Steinberg::Vst {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint {
public:
    ComponentBase();
    ~ComponentBase() override;

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    // A new message (owned by the caller): the host's when it makes one, else ours.
    IMessage* allocateMessage() const;
    // Delivers to the peer's notify; kResultFalse without a peer or message.
    tresult sendMessage(IMessage* message) const;
    // "TextMessage" with the attribute "Text".
    tresult sendTextMessage(const char8* text) const;
    tresult sendMessageID(const char8* messageID) const;
    virtual tresult receiveText(const char8* text);

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IConnectionPoint
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    OBJ_METHODS(ComponentBase, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPluginBase)
    DEF_INTERFACE(IConnectionPoint)
    END_DEFINE_INTERFACES(FObject)

protected:
    IPtr<FUnknown> hostContext;
    IPtr<IConnectionPoint> peerConnection;
};

} // namespace Steinberg::Vst
