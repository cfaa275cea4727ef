#pragma once
// Common base of processor and controller: host context, peer connection and messages.
#include "FObject.h"
#include "IHostApplication.h"
#include "IMessage.h"
#include "IPluginBase.h"

#include <vector>

namespace Steinberg {
class ModuleRunLoop;
}

namespace Steinberg::Vst {

// Answered only by our own components. Two of them connected directly would hold each
// other forever with counted references, so each keeps a plain pointer to the other and
// tells the other when it goes.
class IOwnComponent : public FUnknown {
public:
    virtual void watchPeer(IOwnComponent* holder) = 0;
    virtual void unwatchPeer(IOwnComponent* holder) = 0;
    virtual void peerDestroyed(IOwnComponent* gone) = 0;
    BRAKMOR_DECLARE_IID(0x5B2D81C4, 0x7E0A4F19, 0x9C3D6A57, 0x1F84B2E0);
};

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint, public IOwnComponent {
public:
    ComponentBase();
    ~ComponentBase() override;

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    // IOwnComponent
    void watchPeer(IOwnComponent* holder) override;
    void unwatchPeer(IOwnComponent* holder) override;
    void peerDestroyed(IOwnComponent* gone) override;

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
    DEF_INTERFACE(IOwnComponent)
    END_DEFINE_INTERFACES(FObject)

protected:
    void dropPeer();

    IPtr<FUnknown> hostContext;
    ModuleRunLoop& runLoops; // of the form this object was made for
    IConnectionPoint* peerConnection = nullptr;
    IPtr<IConnectionPoint> heldPeer;     // a host's object: counted
    IOwnComponent* ownPeer = nullptr;    // one of ours: plain
    std::vector<IOwnComponent*> holders; // ours that keep a plain pointer to this one
};

} // namespace Steinberg::Vst
