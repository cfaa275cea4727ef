#pragma once
// A class entry for a factory the tests build by hand around their own processor and controller.
#include "IPluginFactory.h"

#include <cstring>

inline Steinberg::PClassInfo2 classInfo(const Steinberg::TUID cid, const char* category, const char* name,
                                        const char* version = "")
{
    Steinberg::PClassInfo2 info{};
    std::memcpy(info.cid, cid, sizeof(Steinberg::TUID));
    info.cardinality = Steinberg::PClassInfo::kManyInstances;
    std::strncpy(info.category, category, sizeof(info.category) - 1);
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    std::strncpy(info.version, version, sizeof(info.version) - 1);
    return info;
}
