#pragma once
// The built plug-in module as a C host sees it: loaded with dlopen, reached only through its
// exported entries, vtable slots and interface IDs written out from the published words.
#include "RawVst3.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace brakmor::test::raw {

// The module loaded, entered and its factory taken; unload() gives everything back and checks
// that the module's exit succeeds.
struct LoadedModule {
    void* handle = nullptr;
    bool (*moduleEntry)(void*) = nullptr;
    bool (*moduleExit)() = nullptr;
    void* (*getFactory)() = nullptr;
    void* factory = nullptr;

    // Call with ASSERT_NO_FATAL_FAILURE.
    void load(const char* path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
        getFactory = reinterpret_cast<void* (*)()>(dlsym(handle, "GetPluginFactory"));
        ASSERT_TRUE(moduleEntry && moduleExit && getFactory);
        ASSERT_TRUE(moduleEntry(handle));
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
    }
    void unload()
    {
        if (factory)
            release(factory);
        factory = nullptr;
        if (moduleExit) {
            EXPECT_TRUE(moduleExit());
        }
        moduleExit = nullptr;
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
    // A new object of the class with the interface, or null.
    void* create(const Id& cid, const Id& iid)
    {
        void* obj = nullptr;
        if (call<tresult, const void*, const void*, void**>(factory, 6, cid.b, iid.b, &obj) != kOk)
            return nullptr;
        return obj;
    }
};

} // namespace brakmor::test::raw
