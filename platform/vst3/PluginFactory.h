#pragma once
// The class factory of a module: vendor entry, class entries and their create functions.
#include <atomic>
#include "IPluginFactory.h"

#include <vector>

namespace Steinberg {

using CreateInstanceFunc = FUnknown* (*)(void* context);

// One face only, so every interface of the factory is the same pointer.
class CPluginFactory : public IPluginFactory3 {
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;
    virtual ~CPluginFactory();

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    bool registerClass(const PClassInfo2& info, CreateInstanceFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const char* cid) const;

    // IPluginFactory
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString _iid, void** obj) override;
    // IPluginFactory2
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    // IPluginFactory3
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Keeps the host's run loop for the module's timers when the context offers one.
    tresult setHostContext(FUnknown* context) override;

private:
    struct ClassEntry {
        PClassInfo2 info;
        CreateInstanceFunc create;
        void* context;
    };
    const ClassEntry* entry(int32 index) const;

    std::atomic<int32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
};

} // namespace Steinberg
