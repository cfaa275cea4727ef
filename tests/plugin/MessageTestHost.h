/*
 * Stands in for a host in-process: the host application names itself and makes HostMessage objects
 * on request, the handler logs each component-handler call, and two connection points keep every
 * message they are notified of, one of them passing each message on to a target. The inline
 * helpers build messages with one attribute each and read attributes back, treating a null message
 * as absent. Kept messages are held by IPtr, so tests can read them after notify has returned.
 */
#pragma once
// A small in-process host for the controller and processor: host application, component
// handler, a recording peer and a forwarding proxy, and message builders.
#include "EditController.h"
#include "HostMessage.h"
#include "IHostApplication.h"
#include "StringConvert.h"

#include <cstring>
#include <string>
#include <vector>

namespace msgtest {

using namespace Steinberg;
using namespace Steinberg::Vst;

class TestHostApplication : public FObject, public IHostApplication {
public:
    // With messages false, createInstance refuses every request, as a host that cannot make
    // messages.
    explicit TestHostApplication(std::u16string n = u"Test Host", bool messages = true)
        : name(std::move(n)), makesMessages(messages)
    {
    }

    tresult getName(String128 out) override
    {
        // copyTo is given the buffer's 128 units as its limit.
        StringConvert::copyTo(std::u16string_view(name), out, 128);
        return kResultOk;
    }
    tresult createInstance(TUID cid, TUID iid, void** obj) override
    {
        *obj = nullptr;
        // *obj is cleared first, so a refused request leaves null behind; a message is made only
        // when both the class ID and the interface ID are IMessage's.
        if (!makesMessages || !iidEqual(cid, IMessage::iid) || !iidEqual(iid, IMessage::iid))
            return kResultFalse;
        // messagesMade counts successful creations only.
        ++messagesMade;
        *obj = static_cast<IMessage*>(new HostMessage);
        return kResultOk;
    }

    OBJ_METHODS(TestHostApplication, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IHostApplication)
    END_DEFINE_INTERFACES(FObject)

    std::u16string name;
    bool makesMessages;
    int messagesMade = 0;
};

class RecordingHandler : public FObject, public IComponentHandler {
public:
    // One handler call: what names the method, and value holds the edit value, restart's flags as
    // a double, or 0 for begin and end.
    struct Call {
        std::string what;
        ParamID id;
        double value;
    };
    tresult beginEdit(ParamID id) override { return record("begin", id, 0.0); }
    tresult performEdit(ParamID id, ParamValue v) override { return record("perform", id, v); }
    tresult endEdit(ParamID id) override { return record("end", id, 0.0); }
    // restart records id 0, with the flags in value.
    tresult restartComponent(int32 flags) override { return record("restart", 0, flags); }

    OBJ_METHODS(RecordingHandler, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)

    std::vector<Call> calls;

private:
    tresult record(const char* what, ParamID id, double v)
    {
        // Every call is kept in order and answered with kResultOk.
        calls.push_back({what, id, v});
        return kResultOk;
    }
};

// Keeps every message it is sent and answers with a set result.
class RecordingPeer : public FObject, public IConnectionPoint {
public:
    // Connecting and disconnecting always succeed and keep nothing.
    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage* message) override
    {
        // Each message is held by IPtr, so it outlives the sender's reference.
        received.emplace_back(message);
        return answer;
    }

    OBJ_METHODS(RecordingPeer, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IConnectionPoint)
    END_DEFINE_INTERFACES(FObject)

    std::vector<IPtr<IMessage>> received;
    // Defaults to kResultFalse, so notify reports failure unless a test sets answer.
    tresult answer = kResultFalse;
};

// Stands between two components as some hosts do: forwards notify, may answer ok itself.
class ProxyConnection : public FObject, public IConnectionPoint {
public:
    explicit ProxyConnection(IConnectionPoint* t) : target(t) {}
    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage* message) override
    {
        forwarded.emplace_back(message);
        // With no target the message is still kept, and the result is kResultFalse.
        const tresult r = target ? target->notify(message) : kResultFalse;
        // With alwaysOk set the proxy answers kResultOk itself, whatever the target answered.
        return alwaysOk ? kResultOk : r;
    }

    OBJ_METHODS(ProxyConnection, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IConnectionPoint)
    END_DEFINE_INTERFACES(FObject)

    IConnectionPoint* target; // not owned: the host keeps both components
    bool alwaysOk = false;
    std::vector<IPtr<IMessage>> forwarded;
};

inline IPtr<IMessage> makeMessage(const char* id)
{
    // The returned pointer owns the new message; the static_cast picks the IMessage base for IPtr.
    IPtr<IMessage> m = owned(static_cast<IMessage*>(new HostMessage));
    m->setMessageID(id);
    return m;
}

// binaryMessage and intMessage use fixed IDs, BinaryMessage and IntMessage, while floatMessage and
// stringMessage take the ID as an argument.
inline IPtr<IMessage> binaryMessage(const char* attribute, const void* data, uint32 size)
{
    auto m = makeMessage("BinaryMessage");
    m->getAttributes()->setBinary(attribute, data, size);
    return m;
}

// Takes any container with data() and size(); the size is narrowed to uint32.
template <class Bytes>
IPtr<IMessage> binaryMessage(const char* attribute, const Bytes& bytes)
{
    return binaryMessage(attribute, bytes.data(), static_cast<uint32>(bytes.size()));
}

inline IPtr<IMessage> intMessage(const char* attribute, int64 v)
{
    auto m = makeMessage("IntMessage");
    m->getAttributes()->setInt(attribute, v);
    return m;
}

inline IPtr<IMessage> floatMessage(const char* id, const char* attribute, double v)
{
    auto m = makeMessage(id);
    m->getAttributes()->setFloat(attribute, v);
    return m;
}

inline IPtr<IMessage> stringMessage(const char* id, const char* attribute, const std::string& utf8)
{
    auto m = makeMessage(id);
    // The UTF-8 text becomes UTF-16 for the attribute; the temporary string lives until setString
    // returns.
    m->getAttributes()->setString(attribute, StringConvert::toUtf16(utf8).c_str());
    return m;
}

inline std::string idOf(IMessage* m)
{
    // A null message or a null ID gives an empty string instead of a null pointer handed to
    // std::string.
    const char* id = m ? m->getMessageID() : nullptr;
    return id ? id : "";
}

inline std::vector<uint8_t> binaryOf(IMessage* m, const char* attribute)
{
    const void* data = nullptr;
    uint32 size = 0;
    // A null message or a missing attribute gives an empty vector, as a zero-length attribute
    // does, so an empty result does not tell those cases apart.
    if (!m || m->getAttributes()->getBinary(attribute, data, size) != kResultOk)
        return {};
    std::vector<uint8_t> out(size);
    // memcpy is skipped for size 0.
    if (size > 0)
        std::memcpy(out.data(), data, size);
    return out;
}

inline bool hasInt(IMessage* m, const char* attribute, int64& v)
{
    // v is written only when the attribute exists; a null message gives false.
    return m && m->getAttributes()->getInt(attribute, v) == kResultOk;
}

inline bool hasFloat(IMessage* m, const char* attribute, double& v)
{
    return m && m->getAttributes()->getFloat(attribute, v) == kResultOk;
}

} // namespace msgtest
