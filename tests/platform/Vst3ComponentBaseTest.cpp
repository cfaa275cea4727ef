// ComponentBase: host context, peer connection and messages.
#include "ComponentBase.h"
#include "HostMessage.h"
#include "Vst3RawCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// createInstance counts every request, refused ones included. Only when makesMessages is set and
// both ids are IMessage does it hand out a new HostMessage. Otherwise it nulls the out pointer and
// answers kResultFalse, so the component must build its own message.
class FakeHost : public FObject, public IHostApplication {
public:
    explicit FakeHost(bool makes) : makesMessages(makes) {}

    tresult getName(String128 name) override
    {
        // sizeof covers the eight characters and the terminator, 18 bytes, well inside String128.
        std::memcpy(name, u"FakeHost", sizeof(u"FakeHost"));
        return kResultOk;
    }
    tresult createInstance(TUID cid, TUID _iid, void** obj) override
    {
        ++created;
        if (makesMessages && iidEqual(cid, IMessage::iid) && iidEqual(_iid, IMessage::iid)) {
            *obj = static_cast<IMessage*>(new HostMessage);
            return kResultOk;
        }
        *obj = nullptr;
        return kResultFalse;
    }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IHostApplication)
    END_DEFINE_INTERFACES(FObject)

    bool makesMessages;
    int created = 0;
};

// Records what reached it: the text given to receiveText, and the id and integer "value" of the
// last message passed to notify.
class Peer : public ComponentBase {
public:
    tresult receiveText(const char8* text) override
    {
        received = text;
        return kResultOk;
    }
    tresult notify(IMessage* message) override
    {
        // A missing message or id is stored as an empty string, since a std::string cannot be
        // built from a null pointer.
        lastId = message && message->getMessageID() ? message->getMessageID() : "";
        int64 v = 0;
        if (message && message->getAttributes() && message->getAttributes()->getInt("value", v) == kResultOk)
            lastValue = v;
        // Forwarding to the base keeps its handling, so a TextMessage still reaches receiveText
        // and the base's result goes back to the sender.
        return ComponentBase::notify(message);
    }
    std::string received;
    std::string lastId;
    int64 lastValue = 0;
};

TEST(Vst3ComponentBase, InitializeOnceAndTerminateLetsTheContextGo)
{
    IPtr<FakeHost> host = owned(new FakeHost(true));
    IPtr<ComponentBase> component = owned(new ComponentBase);
    EXPECT_EQ(component->initialize(host->unknownCast()), kResultOk);
    // initialize holds a reference to the host, so the count rises to 2. terminate drops it back
    // to 1 and clears the context.
    EXPECT_EQ(host->getRefCount(), 2u);
    EXPECT_EQ(component->initialize(host->unknownCast()), kResultFalse);
    EXPECT_EQ(component->getHostContext(), host->unknownCast());
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(host->getRefCount(), 1u);
    EXPECT_EQ(component->getHostContext(), nullptr);
}

TEST(Vst3ComponentBase, ConnectionRules)
{
    IPtr<ComponentBase> a = owned(new ComponentBase);
    IPtr<Peer> b = owned(new Peer);
    IPtr<Peer> c = owned(new Peer);
    IConnectionPoint* bFace = b.get();
    EXPECT_EQ(a->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(a->connect(bFace), kResultOk);
    // A component has one peer: a second connect is refused while b is connected, and so is a
    // disconnect of anything but the peer. After the disconnect, b's count is 1 again.
    EXPECT_EQ(a->connect(c.get()), kResultFalse);
    EXPECT_EQ(a->getPeer(), bFace);
    EXPECT_EQ(a->disconnect(c.get()), kResultFalse);
    EXPECT_EQ(a->disconnect(bFace), kResultOk);
    EXPECT_EQ(a->getPeer(), nullptr);
    EXPECT_EQ(b->getRefCount(), 1u);
}

TEST(Vst3ComponentBase, ConnectionPointSlotsInOrder)
{
    IPtr<ComponentBase> a = owned(new ComponentBase);
    IPtr<Peer> b = owned(new Peer);
    void* face = static_cast<IConnectionPoint*>(a.get());
    IConnectionPoint* other = b.get();
    // Slots 3, 4 and 5 follow FUnknown's three methods and are connect, disconnect and notify, in
    // that order. notify with nullptr is the invalid-argument case.
    EXPECT_EQ((callSlot<tresult, IConnectionPoint*>(face, 3, other)), kResultOk);
    EXPECT_EQ((callSlot<tresult, IConnectionPoint*>(face, 5, nullptr)), kInvalidArgument);
    EXPECT_EQ((callSlot<tresult, IConnectionPoint*>(face, 4, other)), kResultOk);
}

TEST(Vst3ComponentBase, TerminateDisconnectsBothSides)
{
    IPtr<ComponentBase> a = owned(new ComponentBase);
    IPtr<ComponentBase> b = owned(new ComponentBase);
    a->connect(b.get());
    b->connect(a.get());
    // Terminating one side clears the peer on both, and both counts return to 1. The two mutual
    // references therefore do not keep each other alive.
    a->terminate();
    EXPECT_EQ(a->getPeer(), nullptr);
    EXPECT_EQ(b->getPeer(), nullptr);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(b->getRefCount(), 1u);
}

TEST(Vst3ComponentBase, MessagesComeFromTheHostOrFromUs)
{
    for (bool hostMakes : {true, false}) {
        IPtr<FakeHost> host = owned(new FakeHost(hostMakes));
        IPtr<ComponentBase> component = owned(new ComponentBase);
        component->initialize(host->unknownCast());
        IPtr<IMessage> message = owned(component->allocateMessage());
        ASSERT_TRUE(message) << hostMakes;
        // In both rounds the host is asked exactly once. When it refuses, the component still
        // returns a working message of its own, as it also does with no host at all.
        EXPECT_EQ(host->created, 1);
        message->setMessageID("IntMessage");
        EXPECT_STREQ(message->getMessageID(), "IntMessage");
        ASSERT_NE(message->getAttributes(), nullptr);
        component->terminate();
    }
    IPtr<ComponentBase> lonely = owned(new ComponentBase);
    IPtr<IMessage> message = owned(lonely->allocateMessage());
    EXPECT_TRUE(message);
}

TEST(Vst3ComponentBase, SendReachesThePeerWithinTheCall)
{
    IPtr<ComponentBase> sender = owned(new ComponentBase);
    IPtr<Peer> peer = owned(new Peer);
    IPtr<IMessage> message = owned(sender->allocateMessage());
    message->setMessageID("IntMessage");
    message->getAttributes()->setInt("value", 42);
    EXPECT_EQ(sender->sendMessage(message), kResultFalse); // no peer yet
    EXPECT_EQ(peer->lastId, "");

    sender->connect(peer.get());
    // The peer's notify has run by the time sendMessage returns, so its fields can be checked at
    // once.
    sender->sendMessage(message);
    EXPECT_EQ(peer->lastId, "IntMessage");
    EXPECT_EQ(peer->lastValue, 42);
    EXPECT_EQ(sender->sendMessage(nullptr), kResultFalse);
}

TEST(Vst3ComponentBase, TextMessagesReachReceiveText)
{
    IPtr<ComponentBase> sender = owned(new ComponentBase);
    IPtr<Peer> peer = owned(new Peer);
    sender->connect(peer.get());
    // The UTF-8 text with multibyte letters arrives byte for byte under the TextMessage id.
    EXPECT_EQ(sender->sendTextMessage("grüße"), kResultOk);
    EXPECT_EQ(peer->lastId, "TextMessage");
    EXPECT_EQ(peer->received, "grüße");

    // The peer saw the Other id, but the base's notify does not handle it, and its kResultFalse is
    // what the sender gets back.
    EXPECT_EQ(sender->sendMessageID("Other"), kResultFalse);
    EXPECT_EQ(peer->lastId, "Other");
    EXPECT_EQ(peer->notify(nullptr), kInvalidArgument);

    // A text without the attribute is not text.
    IPtr<IMessage> bare = owned(sender->allocateMessage());
    bare->setMessageID("TextMessage");
    peer->received = "unchanged";
    // A TextMessage with no text attribute is refused and receiveText is not called, so the marker
    // stays.
    EXPECT_EQ(sender->sendMessage(bare), kResultFalse);
    EXPECT_EQ(peer->received, "unchanged");
}

TEST(Vst3ComponentBase, QueryAnswersItsInterfacesWithAdjustedPointers)
{
    IPtr<ComponentBase> component = owned(new ComponentBase);
    void* out = nullptr;
    ASSERT_EQ(component->queryInterface(IConnectionPoint::iid, &out), kResultOk);
    // Each query returns the pointer cast to that base rather than the object's start, since the
    // caller calls through that face's table.
    EXPECT_EQ(out, static_cast<IConnectionPoint*>(component.get()));
    static_cast<FUnknown*>(out)->release();
    ASSERT_EQ(component->queryInterface(IPluginBase::iid, &out), kResultOk);
    EXPECT_EQ(out, static_cast<IPluginBase*>(component.get()));
    static_cast<FUnknown*>(out)->release();
    EXPECT_EQ(component->queryInterface(IHostApplication::iid, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(component->getRefCount(), 1u);
    // ComponentBase reports its own class name and still counts as an FObject.
    EXPECT_TRUE(component->isTypeOf("FObject"));
    EXPECT_STREQ(component->isA(), "ComponentBase");
}

} // namespace
