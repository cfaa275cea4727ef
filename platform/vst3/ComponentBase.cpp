/*
 * Shared plumbing for processor and controller: the host context lives from initialize to
 * terminate, the module run loop is offered that context, and at most one peer connection point is
 * kept. A host peer is held by counted reference; a peer answering IOwnComponent is held by plain
 * pointer and told of us through watchPeer, so its destructor can clear our pointer. Messages come
 * from the host when it creates them, else from HostMessage.
 */
#include "ComponentBase.h"

#include "HostMessage.h"
#include "ModuleRunLoop.h"
#include "StringConvert.h"

#include <cstring>

namespace Steinberg::Vst {

ComponentBase::ComponentBase() : runLoops(ModuleRunLoop::instance()) {}

ComponentBase::~ComponentBase()
{
    // Released without terminate: the context's run loop is given up all the same.
    runLoops.withdraw(this);
    dropPeer();
    // Iterates a copy so holders may change during the calls without breaking the loop.
    const std::vector<IOwnComponent*> left = holders;
    for (IOwnComponent* h : left)
        h->peerDestroyed(this);
}

void ComponentBase::watchPeer(IOwnComponent* holder)
{
    holders.push_back(holder);
}

void ComponentBase::unwatchPeer(IOwnComponent* holder)
{
    std::erase(holders, holder);
}

void ComponentBase::peerDestroyed(IOwnComponent* gone)
{
    // Clears only when the dying object is the current peer; dropPeer is not used because it would
    // call unwatchPeer on an object already being destroyed.
    if (ownPeer == gone) {
        ownPeer = nullptr;
        peerConnection = nullptr;
    }
}

void ComponentBase::dropPeer()
{
    if (ownPeer)
        ownPeer->unwatchPeer(this);
    ownPeer = nullptr;
    // For a host peer this gives up the counted reference; for one of our own peers heldPeer is
    // already empty.
    heldPeer.reset();
    peerConnection = nullptr;
}

tresult ComponentBase::initialize(FUnknown* context)
{
    // A second initialize without terminate is refused and keeps the first context.
    if (hostContext)
        return kResultFalse;
    hostContext = context;
    // Some hosts offer their run loop here rather than (or besides) the factory or the frame;
    // it serves until terminate.
    runLoops.offer(this, context);
    return kResultOk;
}

tresult ComponentBase::terminate()
{
    runLoops.withdraw(this);
    hostContext.reset();
    // The host should have disconnected us; if not, let the peer go now.
    if (IPtr<IConnectionPoint> peer = peerConnection) {
        dropPeer();
        peer->disconnect(this);
    }
    return kResultOk;
}

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (peerConnection)
        return kResultFalse;
    IOwnComponent* own = nullptr;
    if (other->queryInterface(IOwnComponent::iid, reinterpret_cast<void**>(&own)) == kResultOk && own) {
        // queryInterface added a reference; returning it leaves the pointer uncounted so two
        // components cannot keep each other alive.
        own->release(); // held plainly: it tells us when it goes
        ownPeer = own;
        own->watchPeer(this);
    } else {
        heldPeer = other;
    }
    peerConnection = other;
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the current peer can be disconnected; any other pointer gives kResultFalse.
    if (peerConnection && peerConnection == other) {
        dropPeer();
        return kResultOk;
    }
    return kResultFalse;
}

IMessage* ComponentBase::allocateMessage() const
{
    if (FUnknownPtr<IHostApplication> app(hostContext); app) {
        TUID messageIid;
        std::memcpy(messageIid, IMessage::iid.bytes, sizeof(TUID));
        void* made = nullptr;
        if (app->createInstance(messageIid, messageIid, &made) == kResultOk && made)
            return static_cast<IMessage*>(made);
    }
    return new HostMessage;
}

tresult ComponentBase::sendMessage(IMessage* message) const
{
    if (message && peerConnection)
        return peerConnection->notify(message);
    return kResultFalse;
}

tresult ComponentBase::sendTextMessage(const char8* text) const
{
    if (!text)
        return kInvalidArgument;
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return kResultFalse;
    message->setMessageID("TextMessage");
    const std::u16string wide = StringConvert::toUtf16(text);
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setString("Text", wide.c_str());
    return sendMessage(message);
}

tresult ComponentBase::sendMessageID(const char8* messageID) const
{
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return kResultFalse;
    message->setMessageID(messageID);
    return sendMessage(message);
}

tresult ComponentBase::receiveText(const char8* /*text*/)
{
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const FIDString id = message->getMessageID();
    if (id && std::strcmp(id, "TextMessage") == 0) {
        IAttributeList* attributes = message->getAttributes();
        TChar text[256] = {};
        if (attributes && attributes->getString("Text", text, sizeof(text)) == kResultOk) {
            text[255] = 0; // a host's list may not terminate a cut string
            // Converts at most 256 units, the length of the buffer.
            const std::string narrow = StringConvert::toUtf8(text, 256);
            return receiveText(narrow.c_str());
        }
    }
    // Other message ids, or a text message with no readable Text attribute, give kResultFalse.
    return kResultFalse;
}

} // namespace Steinberg::Vst
