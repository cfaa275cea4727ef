#pragma once
// How the standalone program's VST 2 object names and formats its 42 parameter slots for a
// VST 2 host. The values live in the engine; this only describes them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum ParamDisplayType : int32_t { kFloatDisplay = 0, kIntegerDisplay = 1, kListDisplay = 2, kDecibelDisplay = 3 };

class ParamDescriptor {
public:
    std::string name = "Default";
    std::string unit;
    ParamDisplayType displayType = kFloatDisplay;
    bool automatable = true;
    int32_t stepCount = 0;
    int32_t minimum = 0;
    int32_t maximum = 1;
    std::vector<std::string> entries;

    void setMinimum(int32_t v);
    void setMaximum(int32_t v);
    void setRange(int32_t lo, int32_t hi);
    void addEntry(const std::string& entry);

    // The text for the normalised value x.
    std::string getDisplayText(float x) const;
};

constexpr int kNumParamSlots = 42;

using ParamTable = std::array<std::unique_ptr<ParamDescriptor>, kNumParamSlots>;

void buildParamTable(ParamTable& table);
// Null for an index outside 0..41.
const ParamDescriptor* getParamDescriptor(const ParamTable& table, int32_t index);
