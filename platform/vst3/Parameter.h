#pragma once
// Host-visible parameter objects of an edit controller and the container that owns them.
#include "FObject.h"
#include "IEditController.h"

#include <map>
#include <string>
#include <vector>

namespace Steinberg::Vst {

// A normalised value 0..1 with its description. Dependents hear of every change.
class Parameter : public FObject {
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.0,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
              const TChar* shortTitle = nullptr);

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }

    void setUnitID(UnitID id) { info.unitId = id; }
    UnitID getUnitID() const { return info.unitId; }

    // Clamps to 0..1; NaN is ignored. True when the value changed (dependents are told).
    virtual bool setNormalized(ParamValue v);
    virtual ParamValue getNormalized() const { return valueNormalized; }

    virtual void toString(ParamValue valueNormalized, String128 string) const;
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(ParamValue plainValue) const;

    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }

    OBJ_METHODS(Parameter, FObject)

protected:
    ParameterInfo info{};
    ParamValue valueNormalized = 0.0;
    int32 precision = 4;
};

// A plain range min..max; with steps, stepCount + 1 evenly spread values.
class RangeParameter : public Parameter {
public:
    RangeParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue minPlain = 0.0,
                   ParamValue maxPlain = 1.0, ParamValue defaultValuePlain = 0.0, int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
                   const TChar* shortTitle = nullptr);

    ParamValue getMin() const { return minPlain; }
    ParamValue getMax() const { return maxPlain; }

    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    OBJ_METHODS(RangeParameter, Parameter)

protected:
    ParamValue minPlain;
    ParamValue maxPlain;
};

// A list of texts; the plain value is the entry index.
class StringListParameter : public Parameter {
public:
    StringListParameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList, UnitID unitID = kRootUnitId,
                        const TChar* shortTitle = nullptr);

    // Each entry adds one step.
    void appendString(const TChar* string);
    int32 entryCount() const { return static_cast<int32>(strings.size()); }

    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    OBJ_METHODS(StringListParameter, Parameter)

protected:
    std::vector<std::u16string> strings;
};

// Owns the parameters in order of registration, found by index or id.
class ParameterContainer {
public:
    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;
    ~ParameterContainer();

    // Takes over the reference; refused (and released) when the id is taken already.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const ParameterInfo& info);
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0.0, int32 flags = ParameterInfo::kCanAutomate,
                            int32 tag = -1, UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

    Parameter* getParameter(ParamID tag) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return static_cast<int32>(params.size()); }
    void removeAll();

private:
    std::vector<Parameter*> params;
    std::map<ParamID, size_t> byId;
};

} // namespace Steinberg::Vst
