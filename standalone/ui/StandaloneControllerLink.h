#pragma once
// The editor's link inside the standalone program: it calls the program's plug-in object
// directly. Without an object every read gives its neutral answer and nothing is sent.
#include "ControllerLink.h"

class Brakmor;

class StandaloneControllerLink : public ControllerLink {
public:
    explicit StandaloneControllerLink(Brakmor* target) : object(target) {}

    double getParamNormalized(int32_t id) override;
    bool setParam(int32_t id, double value) override;
    void beginEdit(int32_t id) override;
    void endEdit(int32_t id) override;
    std::string getHostName() override;
    bool sendBinaryMessage(const char* command, const void* data, uint32_t size) override;
    int lastRefusal() const override { return refusal; }
    // The bank files of other programs (.fxb) too.
    bool readsFxbBanks() const override { return true; }
    void sendIntMessage(const char* command, int64_t value) override;
    void sendFloatMessage(const char* command, float value) override;
    bool sendStringMessage(const char* command, const std::string& text) override;
    double getHiddenParam(int32_t index) override;
    bool setHiddenParam(int32_t index, double value) override;
    // The object already holds its editor and pushes changes into it.
    void attachEditor(BrakmorEditor*) override {}
    void detachEditor() override {}

    // The object's news for the editor, at each idle.
    void refreshEditor();
    // A toggle button's on-threshold: lower in a host that sends small on-values.
    double getButtonThreshold();
    bool isNksHost();

private:
    Brakmor* object;
    int refusal = 0;
};
