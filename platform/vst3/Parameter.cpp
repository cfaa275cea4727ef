/*
 * Implements plain, ranged and list parameters and their container. Each parameter stores a
 * normalised value 0..1, and toPlain, toNormalized, toString and fromString map it to a plain
 * value and to text. Subclasses change that mapping: continuous ranges scale linearly, while
 * stepped ones spread stepCount + 1 values evenly. The container owns one reference to each
 * parameter and finds it by position or by id through an index map.
 */
#include "Parameter.h"

#include "StringConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Steinberg::Vst {

namespace {

void copyText(const TChar* src, String128 dst)
{
    // A null source becomes empty; text is read up to 128 characters.
    StringConvert::copyTo(std::u16string_view(src ? src : u"", StringConvert::length(src, 128)), dst, 128);
}

void writeNumber(double v, int precision, String128 out)
{
    char buffer[64];
    // Precision is clamped to 0..16; snprintf cuts longer output at the buffer size.
    std::snprintf(buffer, sizeof(buffer), "%.*f", std::clamp(precision, 0, 16), v);
    StringConvert::copyTo(std::string_view(buffer), out, 128);
}

bool readNumber(const TChar* string, double& out)
{
    const std::string text = StringConvert::toUtf8(string, 128);
    char* end = nullptr;
    // strtod reads a leading number, so "12 dB" gives 12; text with no number, or an infinite or
    // NaN result, is refused.
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double unit(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// Index of one of stepCount + 1 evenly spread values.
int32 discreteIndex(double normalized, int32 stepCount)
{
    // Example with stepCount 2: 0.5 times 3 is 1.5, giving index 1; 1.0 gives 3, capped to 2 so
    // the top value is reachable.
    return std::min(stepCount, static_cast<int32>(unit(normalized) * (stepCount + 1)));
}

} // namespace

Parameter::Parameter()
{
    // Other info fields stay zero from info's value initialisation.
    info.id = kNoParamId;
}

Parameter::Parameter(const ParameterInfo& i) : info(i), valueNormalized(i.defaultNormalizedValue) {}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
{
    info.id = tag;
    copyText(title, info.title);
    copyText(shortTitle, info.shortTitle);
    copyText(units, info.units);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValueNormalized;
    info.unitId = unitID;
    info.flags = flags;
    valueNormalized = defaultValueNormalized;
}

bool Parameter::setNormalized(ParamValue v)
{
    if (std::isnan(v))
        return false;
    v = std::clamp(v, 0.0, 1.0);
    // Setting the same value again neither notifies dependents nor reports a change.
    if (v == valueNormalized)
        return false;
    valueNormalized = v;
    changed();
    return true;
}

void Parameter::toString(ParamValue v, String128 string) const
{
    // A single step shows On above 0.5 and Off at or below it.
    if (info.stepCount == 1)
        StringConvert::copyTo(std::u16string_view(v > 0.5 ? u"On" : u"Off"), string, 128);
    else
        writeNumber(v, precision, string);
}

bool Parameter::fromString(const TChar* string, ParamValue& v) const
{
    return readNumber(string, v);
}

ParamValue Parameter::toPlain(ParamValue v) const
{
    return v;
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
    return plain;
}

RangeParameter::RangeParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain_,
                               ParamValue maxPlain_, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitID, const TChar* shortTitle)
    : Parameter(title, tag, units, 0.0, stepCount, flags, unitID, shortTitle), minPlain(minPlain_), maxPlain(maxPlain_)
{
    // Computed here, once minPlain and maxPlain are set, since the base constructor ran before
    // them.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultValuePlain);
}

void RangeParameter::toString(ParamValue v, String128 string) const
{
    // Stepped ranges print whole numbers.
    writeNumber(toPlain(v), info.stepCount > 0 ? 0 : precision, string);
}

bool RangeParameter::fromString(const TChar* string, ParamValue& v) const
{
    double plain = 0.0;
    if (!readNumber(string, plain))
        return false;
    // Clamped to the range whichever bound is larger, then normalised.
    v = toNormalized(std::clamp(plain, std::min(minPlain, maxPlain), std::max(minPlain, maxPlain)));
    return true;
}

ParamValue RangeParameter::toPlain(ParamValue v) const
{
    if (info.stepCount > 0)
        return minPlain + discreteIndex(v, info.stepCount);
    return minPlain + unit(v) * (maxPlain - minPlain);
}

ParamValue RangeParameter::toNormalized(ParamValue plain) const
{
    if (info.stepCount > 0)
        return unit((plain - minPlain) / info.stepCount);
    // An empty range would divide by zero; it maps to 0.
    if (maxPlain == minPlain)
        return 0.0;
    return unit((plain - minPlain) / (maxPlain - minPlain));
}

StringListParameter::StringListParameter(const TChar* title, ParamID tag, const TChar* units, int32 flags,
                                         UnitID unitID, const TChar* shortTitle)
    : Parameter(title, tag, units, 0.0, -1, flags, unitID, shortTitle)
{
}

void StringListParameter::appendString(const TChar* string)
{
    strings.emplace_back(string ? string : u"", StringConvert::length(string, 128));
    // Three entries give stepCount 2; a single entry gives 0, which toPlain and toNormalized treat
    // as index 0 only.
    info.stepCount = static_cast<int32>(strings.size()) - 1;
}

void StringListParameter::toString(ParamValue v, String128 string) const
{
    const auto index = static_cast<size_t>(toPlain(v));
    // An index past the list writes empty text.
    StringConvert::copyTo(index < strings.size() ? std::u16string_view(strings[index]) : std::u16string_view(), string,
                          128);
}

bool StringListParameter::fromString(const TChar* string, ParamValue& v) const
{
    const std::u16string_view wanted(string ? string : u"", StringConvert::length(string, 128));
    for (size_t i = 0; i < strings.size(); ++i) {
        // Exact match only; with duplicate texts the first index wins.
        if (strings[i] == wanted) {
            v = toNormalized(static_cast<ParamValue>(i));
            return true;
        }
    }
    return false;
}

ParamValue StringListParameter::toPlain(ParamValue v) const
{
    return info.stepCount <= 0 ? 0.0 : discreteIndex(v, info.stepCount);
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const
{
    return info.stepCount <= 0 ? 0.0 : unit(plain / info.stepCount);
}

ParameterContainer::~ParameterContainer()
{
    removeAll();
}

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    if (!p)
        return nullptr;
    const ParamID id = p->getInfo().id;
    // A duplicate id is refused and the caller's reference is released, so the pointer must not be
    // used afterwards.
    if (byId.count(id)) {
        p->release();
        return nullptr;
    }
    // byId holds the position in params, so lookups by id and by index reach the same pointer.
    byId[id] = params.size();
    params.push_back(p);
    return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, int32 tag, UnitID unitID,
                                            const TChar* shortTitle)
{
    // -1 takes the current count as the id; if that id is already taken, the add is refused.
    if (tag == -1)
        tag = getParameterCount();
    return addParameter(new Parameter(title, static_cast<ParamID>(tag), units, defaultValueNormalized, stepCount, flags,
                                      unitID, shortTitle));
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto it = byId.find(tag);
    return it == byId.end() ? nullptr : params[it->second];
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    return index >= 0 && index < getParameterCount() ? params[static_cast<size_t>(index)] : nullptr;
}

void ParameterContainer::removeAll()
{
    // Releases the container's one reference per parameter; other holders keep theirs.
    for (Parameter* p : params)
        p->release();
    params.clear();
    byId.clear();
}

} // namespace Steinberg::Vst
