/*
 * Connects the editor to the VST 3 edit controller. Parameter reads and edits go straight to the
 * controller, and an edit is wrapped in its own begin/end gesture when the editor has none open
 * for that id. Commands for the processor are IMessages sent to the controller's peer, and the
 * processor can write a refusal code back into the same attributes. A ParameterListener is
 * registered as a dependent of each control parameter and passes changes made on the controller
 * side to the open editor. attachEditor sets up that registration; detachEditor undoes it, and the
 * destructor runs detachEditor too.
 */
#include "Vst3ControllerLink.h"

#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "FileStream.h"
#include "MessagePayloads.h"
#include "StringConvert.h"

#include <utility>

namespace Steinberg::Vst {

void ParameterListener::update(FUnknown* changedUnknown, int32 message)
{
    // Anything other than a change notification is ignored, and so is everything while no editor
    // is open.
    if (message != IDependent::kChanged || !editor || !editor->isOpen())
        return;
    // The dynamic_cast and the class-id check both have to pass before the object is treated as a
    // Parameter.
    auto* object = dynamic_cast<FObject*>(changedUnknown);
    if (!object || !object->isTypeOf(Parameter::getFClassID()))
        return;
    auto* parameter = static_cast<Parameter*>(object);
    const ParamID id = parameter->getInfo().id;
    // Ids at or above kNumControls are not editor controls, so they are dropped.
    if (id < ParamID(BrakmorEditor::kNumControls))
        editor->parameterChanged(int32_t(id), parameter->getNormalized());
}

// The listener is allocated here and released in the destructor.
Vst3ControllerLink::Vst3ControllerLink(BrakmorController* c) : controller(c), listener(new ParameterListener) {}

Vst3ControllerLink::~Vst3ControllerLink()
{
    // Detaching first removes the listener as a dependent from every parameter before it is
    // released.
    detachEditor();
    listener->release();
}

double Vst3ControllerLink::getParamNormalized(int32_t id)
{
    return controller && id >= 0 ? controller->getParamNormalized(ParamID(id)) : 0.0;
}

bool Vst3ControllerLink::setParam(int32_t id, double value)
{
    if (!controller || id < 0)
        return false;
    // performEdit sends the value read back from the controller, not the value passed in.
    if (controller->setParamNormalized(ParamID(id), value) != kResultOk)
        return false;
    // An edit outside a control's own gesture (a list, a switch, a randomiser) is still one
    // complete gesture for the host's automation.
    const bool wrap = openGestures.count(id) == 0;
    if (wrap)
        controller->beginEdit(ParamID(id));
    const tresult result = controller->performEdit(ParamID(id), controller->getParamNormalized(ParamID(id)));
    if (wrap)
        controller->endEdit(ParamID(id));
    // Any result other than kResultFalse counts as success, kNotImplemented included.
    return result != kResultFalse;
}

void Vst3ControllerLink::beginEdit(int32_t id)
{
    if (!controller || id < 0)
        return;
    // Recording the id makes a setParam inside this gesture join it instead of opening a second
    // gesture.
    openGestures.insert(id);
    controller->beginEdit(ParamID(id));
}

void Vst3ControllerLink::endEdit(int32_t id)
{
    if (!controller || id < 0)
        return;
    // Erasing an id that was never opened does nothing.
    openGestures.erase(id);
    controller->endEdit(ParamID(id));
}

std::string Vst3ControllerLink::getHostName()
{
    return controller ? controller->getHostName() : std::string();
}

template <typename Fill>
bool Vst3ControllerLink::send(const char* messageId, Fill&& fill)
{
    // Passes an answer that ignores the attributes.
    return send(messageId, std::forward<Fill>(fill), [](IAttributeList*, bool) {});
}

template <typename Fill, typename Answer>
bool Vst3ControllerLink::send(const char* messageId, Fill&& fill, Answer&& answer)
{
    if (!controller)
        return false;
    IMessage* message = controller->allocateMessage();
    if (!message)
        return false;
    message->setMessageID(messageId);
    bool done = false;
    // Without attributes or a peer the message is never sent, done stays false and answer is not
    // called.
    if (IAttributeList* attributes = message->getAttributes()) {
        fill(attributes);
        if (IConnectionPoint* peer = controller->getPeer()) {
            done = peer->notify(message) == kResultOk;
            answer(attributes, done);
        }
    }
    message->release();
    return done;
}

bool Vst3ControllerLink::sendBinaryMessage(const char* command, const void* data, uint32_t size)
{
    // The code is reset on every send, so lastRefusal only ever describes the latest message.
    refusal = 0;
    // The processor writes its reason into the message it was handed; a host that passes on
    // a copy leaves it unsaid.
    return send(
        "BinaryMessage", [&](IAttributeList* a) { a->setBinary(command, data, size); },
        [&](IAttributeList* a, bool done) {
            int64 error = 0;
            // The errno is read only on failure; a successful send leaves refusal at 0.
            if (!done && a->getInt(Payload::kRefusalErrno, error) == kResultOk)
                refusal = int(error);
        });
}

void Vst3ControllerLink::sendIntMessage(const char* command, int64_t value)
{
    send("IntMessage", [&](IAttributeList* a) { a->setInt(command, value); });
}

void Vst3ControllerLink::sendFloatMessage(const char* command, float value)
{
    send("FloatMessage", [&](IAttributeList* a) { a->setFloat(command, double(value)); });
}

bool Vst3ControllerLink::sendStringMessage(const char* command, const std::string& text)
{
    // Paths and names are UTF-8 throughout the program.
    const std::u16string wide = StringConvert::toUtf16(text);
    // wide has to outlive send, because setString is handed a pointer into it.
    return send("StringMessage",
                [&](IAttributeList* a) { a->setString(command, reinterpret_cast<const TChar*>(wide.c_str())); });
}

bool Vst3ControllerLink::sendPath(const char* messageId, const std::string& path)
{
    // A message of its own, whose one attribute, of the same name, carries the path.
    const std::u16string wide = StringConvert::toUtf16(path);
    return send(messageId,
                [&](IAttributeList* a) { a->setString(messageId, reinterpret_cast<const TChar*>(wide.c_str())); });
}

ControllerLink::BankImport Vst3ControllerLink::sendImportBank(const std::string& path)
{
    // A bank the processor refused must not reach the controller's parameters either.
    return sendPath("ImportBank", path) ? BankImport::kParamsToFollow : BankImport::kRefused;
}

void Vst3ControllerLink::sendImportWavetable(const std::string& path)
{
    // The id string has to match the processor's handler exactly as it is written.
    sendPath("ImportWavtable", path);
}

bool Vst3ControllerLink::readComponentState(const std::string& path)
{
    if (!controller)
        return false;
    // The file is opened for binary reading and goes to the controller's own state reader, not to
    // the processor.
    IPtr<FileStream> stream = FileStream::open(path, "rb");
    return stream && controller->setComponentState(stream.get()) == kResultOk;
}

double Vst3ControllerLink::getHiddenParam(int32_t index)
{
    if (!controller)
        return 0.0;
    const HiddenParams& hidden = controller->hiddenParams();
    // The index is bounded by the controller's count and also by the three slots in values.
    return index >= 0 && index < hidden.count && index < 3 ? hidden.values[index] : 0.0;
}

bool Vst3ControllerLink::setHiddenParam(int32_t index, double value)
{
    if (!controller)
        return false;
    HiddenParams& hidden = controller->hiddenParams();
    // A NaN fails both comparisons and is refused, as is 1.5; only values from 0.0 to 1.0 are
    // stored.
    if (index < 0 || index >= hidden.count || index >= 3 || !(value >= 0.0 && value <= 1.0))
        return false;
    hidden.values[index] = value;
    if (BrakmorEditor* editor = controller->getEditor())
        editor->hiddenSettingChanged(index);
    return true;
}

// There is no check on controller here; both callers check it first.
void Vst3ControllerLink::listen(bool on)
{
    for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id) {
        if (Parameter* p = controller->getParameterObject(ParamID(id))) {
            if (on)
                p->addDependent(listener);
            else
                p->removeDependent(listener);
        }
    }
}

void Vst3ControllerLink::attachEditor(BrakmorEditor* editor)
{
    if (!controller || !editor)
        return;
    // Attaching a second editor first detaches the earlier one, so no parameter ever holds the
    // listener twice.
    if (listener->editor)
        detachEditor();
    controller->setEditor(editor);
    listener->editor = editor;
    listen(true);
}

void Vst3ControllerLink::detachEditor()
{
    if (!listener->editor)
        return;
    if (controller) {
        listen(false);
        // The controller's editor is cleared only if it is still the one this link attached.
        if (controller->getEditor() == listener->editor)
            controller->setEditor(nullptr);
    }
    listener->editor = nullptr;
    // Gestures still open are forgotten, and no endEdit is sent for them here.
    openGestures.clear();
}

} // namespace Steinberg::Vst
