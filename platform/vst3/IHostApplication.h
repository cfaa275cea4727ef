/*
 * Declares the host application interface, asked for the host's name and for host-created objects.
 */
#pragma once
#include "FUnknown.h"

namespace Steinberg::Vst {

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID _iid, void** obj) = 0;

    BRAKMOR_DECLARE_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

} // namespace Steinberg::Vst
