/*
 * Declares the interface a host uses to initialize a plug-in object with a context and later
 * terminate it.
 */
#pragma once
#include "FUnknown.h"

namespace Steinberg {

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    BRAKMOR_DECLARE_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

} // namespace Steinberg
