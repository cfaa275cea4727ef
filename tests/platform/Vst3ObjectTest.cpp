// FObject: reference count, class test, dependents; our message and attribute list through raw slots.
#include "FObject.h"
#include "HostMessage.h"
#include "Vst3RawCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Counts Base destructor runs across the whole file, so a test that checks it must reset it first.
int gDestroyed = 0;

// OBJ_METHODS supplies the class name and parent that isA, isTypeOf and FCast read. The destructor
// counts into gDestroyed, so a test can see exactly when the last release frees the object.
class Base : public FObject {
public:
    ~Base() override { ++gDestroyed; }
    OBJ_METHODS(Base, FObject)
};

class Derived : public Base {
public:
    OBJ_METHODS(Derived, Base)
};

class Recorder : public FObject {
public:
    // Logs each update in arrival order with its sender and message, so a test can check both how
    // often and in what order it was notified.
    void update(FUnknown* changed, int32 message) override { seen.push_back({changed, message}); }
    std::vector<std::pair<FUnknown*, int32>> seen;
};

class SelfRemover : public FObject {
public:
    explicit SelfRemover(FObject* s) : subject(s) {}
    // Removing itself inside its own update changes the subject's dependent list while the subject
    // is still walking it.
    void update(FUnknown*, int32) override
    {
        ++calls;
        subject->removeDependent(this);
    }
    FObject* subject;
    int calls = 0;
};

TEST(Vst3FObject, LastReleaseFreesAndCountsAreReturned)
{
    gDestroyed = 0;
    // A new object starts with one reference. addRef answers 2, the first release answers 1 and
    // frees nothing, and the second answers 0 and runs the destructor once.
    auto* object = new Derived;
    EXPECT_EQ(object->addRef(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(Vst3FObject, QueryInterfaceAnswersFUnknownAndRefusesOthers)
{
    IPtr<Derived> object = owned(new Derived);
    // out starts non-null so the test can see a refused query reset it to nullptr rather than
    // leave it unchanged.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(object->queryInterface(IMessage::iid, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->queryInterface(FUnknown::iid, &out), kResultOk);
    EXPECT_EQ(out, object->unknownCast());
    // A successful query adds a reference: the IPtr's one plus the query's makes 2, and the next
    // line gives the query's back.
    EXPECT_EQ(object->getRefCount(), 2u);
    static_cast<FUnknown*>(out)->release();
    EXPECT_EQ(object->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);
}

TEST(Vst3FObject, ClassTestFollowsTheBaseChainOnlyWhenAsked)
{
    IPtr<Derived> object = owned(new Derived);
    EXPECT_STREQ(object->isA(), "Derived");
    // With false, only the object's own class name matches. By default the check climbs Derived,
    // Base, FObject, and a null name matches nothing.
    EXPECT_TRUE(object->isTypeOf("Derived", false));
    EXPECT_FALSE(object->isTypeOf("Base", false));
    EXPECT_TRUE(object->isTypeOf("Base"));
    EXPECT_TRUE(object->isTypeOf("FObject"));
    EXPECT_FALSE(object->isTypeOf("Other"));
    EXPECT_FALSE(object->isTypeOf(nullptr));
    // FCast follows the same class test: a Derived is found as a Base, a plain Base is not a
    // Derived, and null stays null.
    EXPECT_EQ(FCast<Base>(object->unknownCast()), object.get());
    IPtr<Base> base = owned(new Base);
    EXPECT_EQ(FCast<Derived>(static_cast<FObject*>(base.get())), nullptr);
    EXPECT_EQ(FCast<Base>(static_cast<FUnknown*>(nullptr)), nullptr);
}

TEST(Vst3FObject, ChangedReachesEveryDependentOnce)
{
    IPtr<Base> subject = owned(new Base);
    IPtr<Recorder> a = owned(new Recorder);
    IPtr<Recorder> b = owned(new Recorder);
    subject->addDependent(a);
    // Adding a twice keeps one entry, so a sees the changed call once. b is removed before the
    // kWillDestroy message and so sees only the first. Both of a's entries are present by the size
    // check, with no run loop driven in between.
    subject->addDependent(a);
    subject->addDependent(b);
    subject->changed();
    subject->removeDependent(b);
    subject->deferUpdate(IDependent::kWillDestroy);
    ASSERT_EQ(a->seen.size(), 2u);
    EXPECT_EQ(a->seen[0].first, subject->unknownCast());
    EXPECT_EQ(a->seen[0].second, IDependent::kChanged);
    EXPECT_EQ(a->seen[1].second, IDependent::kWillDestroy);
    EXPECT_EQ(b->seen.size(), 1u);
    subject->removeDependent(a);
    EXPECT_EQ(subject->dependentCount(), 0u);
}

TEST(Vst3FObject, DependentMayRemoveItselfDuringUpdate)
{
    IPtr<Base> subject = owned(new Base);
    IPtr<SelfRemover> first = owned(new SelfRemover(subject));
    IPtr<SelfRemover> second = owned(new SelfRemover(subject));
    subject->addDependent(first);
    subject->addDependent(second);
    // Each dependent removes itself during the first changed. One call apiece shows that removal
    // mid-notification neither skips the second dependent nor calls anyone twice; the second
    // changed finds no dependents left.
    subject->changed();
    subject->changed();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
}

// Slots 3..10 of IAttributeList, called as a C host would.
TEST(Vst3HostMessage, AttributeListSlotsInOrder)
{
    IPtr<HostAttributeList> list = owned(new HostAttributeList);
    // face points at the IAttributeList part of the object, whose first word is that interface's
    // vtable. Slots 0 to 2 belong to FUnknown, so from slot 3 the setter and getter for integer,
    // float, string and binary follow in pairs.
    void* face = static_cast<IAttributeList*>(list.get());

    EXPECT_EQ((callSlot<tresult, const char*, int64>(face, 3, "i", -7)), kResultOk);
    int64 i = 0;
    EXPECT_EQ((callSlot<tresult, const char*, int64*>(face, 4, "i", &i)), kResultOk);
    EXPECT_EQ(i, -7);

    EXPECT_EQ((callSlot<tresult, const char*, double>(face, 5, "f", 0.25)), kResultOk);
    double f = 0;
    EXPECT_EQ((callSlot<tresult, const char*, double*>(face, 6, "f", &f)), kResultOk);
    EXPECT_EQ(f, 0.25);

    EXPECT_EQ((callSlot<tresult, const char*, const char16_t*>(face, 7, "s", u"hello")), kResultOk);
    char16_t text[8] = {};
    // String sizes are in bytes: sizeof(text) is 16 for eight char16_t.
    EXPECT_EQ((callSlot<tresult, const char*, char16_t*, uint32>(face, 8, "s", text, sizeof(text))), kResultOk);
    EXPECT_EQ(std::u16string(text), u"hello");

    const char bytes[3] = {1, 2, 3};
    EXPECT_EQ((callSlot<tresult, const char*, const void*, uint32>(face, 9, "b", bytes, 3u)), kResultOk);
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ((callSlot<tresult, const char*, const void**, uint32*>(face, 10, "b", &data, &size)), kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
}

TEST(Vst3HostMessage, GettersRefuseMissingOrMistypedAttributesAndCutStrings)
{
    IPtr<HostAttributeList> list = owned(new HostAttributeList);
    int64 i = 5;
    double f = 1;
    EXPECT_EQ(list->getInt("none", i), kResultFalse);
    EXPECT_EQ(i, 5);
    list->setInt("x", 3);
    EXPECT_EQ(list->getFloat("x", f), kResultFalse);
    EXPECT_EQ(list->setInt(nullptr, 1), kInvalidArgument);

    list->setString("long", u"abcdefgh");
    char16_t small[4] = {u'z', u'z', u'z', u'z'};
    // small holds four char16_t, which is 8 bytes: room for three characters and a terminator. So
    // "abcdefgh" comes back as "abc", with the fourth unit overwritten by the terminator.
    EXPECT_EQ(list->getString("long", small, sizeof(small)), kResultOk);
    EXPECT_EQ(std::u16string(small), u"abc");
    // A 1-byte buffer cannot hold even a terminator, so the call is refused.
    EXPECT_EQ(list->getString("long", small, 1), kInvalidArgument);

    list->setBinary("empty", nullptr, 0);
    const void* data = nullptr;
    uint32 size = 9;
    // An empty binary value is still stored: the lookup succeeds and size drops from 9 to 0.
    EXPECT_EQ(list->getBinary("empty", data, size), kResultOk);
    EXPECT_EQ(size, 0u);
}

TEST(Vst3HostMessage, MessageSlotsAndIdentifier)
{
    IPtr<HostMessage> message = owned(new HostMessage);
    void* face = static_cast<IMessage*>(message.get());
    // The message id is null until it is set; slot 3 reads it and slot 4 sets it. Slot 5 hands out
    // the same attribute list that getAttributes returns.
    EXPECT_EQ((callSlot<const char*>(face, 3)), nullptr);
    callSlot<void, const char*>(face, 4, "IntMessage");
    EXPECT_STREQ((callSlot<const char*>(face, 3)), "IntMessage");
    auto* attributes = callSlot<IAttributeList*>(face, 5);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes, message->getAttributes());

    void* asMessage = nullptr;
    // Querying IMessage returns the very pointer that the static_cast gave and adds a reference,
    // which the release gives back.
    EXPECT_EQ(message->queryInterface(IMessage::iid, &asMessage), kResultOk);
    EXPECT_EQ(asMessage, face);
    static_cast<IMessage*>(asMessage)->release();
}

} // namespace
