#pragma once
// The editor's link inside the plug-in: parameters and settings of the edit controller, and
// commands to the processor as messages over the controller's connection.
#include "ControllerLink.h"
#include "FObject.h"

#include <set>

namespace Steinberg::Vst {

class BrakmorController;

// Hears every change of the controller's parameters and shows it on the open editor.
class ParameterListener : public FObject {
public:
    ParameterListener() = default;
    void update(FUnknown* changedUnknown, int32 message) override;
    BrakmorEditor* editor = nullptr;
    OBJ_METHODS(ParameterListener, FObject)
};

class Vst3ControllerLink : public ControllerLink {
public:
    // The controller outlives the editor; no reference is held.
    explicit Vst3ControllerLink(BrakmorController* controller);
    ~Vst3ControllerLink() override;

    double getParamNormalized(int32_t id) override;
    bool setParam(int32_t id, double value) override;
    void beginEdit(int32_t id) override;
    void endEdit(int32_t id) override;
    std::string getHostName() override;
    bool sendBinaryMessage(const char* command, const void* data, uint32_t size) override;
    int lastRefusal() const override { return refusal; }
    void sendIntMessage(const char* command, int64_t value) override;
    void sendFloatMessage(const char* command, float value) override;
    bool sendStringMessage(const char* command, const std::string& text) override;
    double getHiddenParam(int32_t index) override;
    bool setHiddenParam(int32_t index, double value) override;
    BankImport sendImportBank(const std::string& path) override;
    bool readComponentState(const std::string& path) override;
    void sendImportWavetable(const std::string& path) override;
    void attachEditor(BrakmorEditor* editor) override;
    void detachEditor() override;

private:
    // True when the processor answered that it carried the message out.
    template <typename Fill>
    bool send(const char* messageId, Fill&& fill);
    // answer reads the attributes after the processor had them.
    template <typename Fill, typename Answer>
    bool send(const char* messageId, Fill&& fill, Answer&& answer);
    void listen(bool on);
    bool sendPath(const char* messageId, const std::string& path);

    BrakmorController* controller;
    ParameterListener* listener;
    std::set<int32_t> openGestures;
    int refusal = 0;
};

} // namespace Steinberg::Vst
