#pragma once
// Edit controller bases: the parameter set, the host's component handler and units.
#include "ComponentBase.h"
#include "IEditController.h"
#include "Parameter.h"

#include <atomic>
#include <vector>

namespace Steinberg::Vst {

class EditController : public ComponentBase, public IEditController, public IEditController2 {
public:
    EditController() = default;
    ~EditController() override;

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IEditController
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID tag, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID tag) override;
    tresult setParamNormalized(ParamID tag, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // Edits reported to the host; kResultFalse without a component handler.
    virtual tresult beginEdit(ParamID tag);
    virtual tresult performEdit(ParamID tag, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID tag);
    virtual tresult startGroupEdit();
    virtual tresult finishGroupEdit();
    tresult restartComponent(int32 flags);

    virtual Parameter* getParameterObject(ParamID tag) { return parameters.getParameter(tag); }
    IComponentHandler* getComponentHandler() const { return componentHandler; }

    static KnobMode getHostKnobMode() { return hostKnobMode.load(std::memory_order_relaxed); }

    OBJ_METHODS(EditController, ComponentBase)
    REFCOUNT_METHODS(ComponentBase)
    DEFINE_INTERFACES
    DEF_INTERFACE(IEditController)
    DEF_INTERFACE(IEditController2)
    END_DEFINE_INTERFACES(ComponentBase)

protected:
    ParameterContainer parameters;
    IPtr<IComponentHandler> componentHandler;
    IPtr<IComponentHandler2> componentHandler2;

    // One for the process: the hosts of both forms may set it, each from its own thread.
    static std::atomic<KnobMode> hostKnobMode;
};

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

class Unit : public FObject {
public:
    Unit(const TChar* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);

    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }

    OBJ_METHODS(Unit, FObject)

protected:
    UnitInfo info{};
};

// The edit controller with a unit list. Units are kept for the controller's own use;
// the unit interface itself is not offered to the host.
class EditControllerEx1 : public EditController {
public:
    EditControllerEx1() = default;
    ~EditControllerEx1() override;

    tresult terminate() override;

    // Takes over the reference.
    bool addUnit(Unit* unit);
    int32 getUnitCount() const { return static_cast<int32>(units.size()); }
    Unit* getUnitByIndex(int32 index) const;

    OBJ_METHODS(EditControllerEx1, EditController)

protected:
    std::vector<IPtr<Unit>> units;
};

} // namespace Steinberg::Vst

static_assert(sizeof(Steinberg::Vst::UnitInfo) == 268);
