/*
 * Forwards the editor's parameter edits, edit gestures, typed messages and hidden settings
 * straight to the program's Brakmor object. Each call checks the object first, so a link without
 * one reads 0.0, false or an empty name and sends nothing. Binary messages clear the refusal code
 * before each send and, on failure, take it from the object's last export error, which lastRefusal
 * then reports.
 */
#include "StandaloneControllerLink.h"

#include "BrakmorVst2.h"
#include "DebugOutput.h"

#include <cstdio>

double StandaloneControllerLink::getParamNormalized(int32_t id)
{
    return object ? double(object->getParameter(id)) : 0.0;
}

bool StandaloneControllerLink::setParam(int32_t id, double value)
{
    if (!object)
        return false;
    // The automated setter is used rather than a plain set, so the host side hears the change as
    // well as the object.
    object->setParameterAutomated(id, float(value));
    return true;
}

void StandaloneControllerLink::beginEdit(int32_t id)
{
    // Begin and end go out through callHost with the VST 2 opcodes, bracketing one gesture for the
    // host.
    if (object)
        object->callHost(audioMasterBeginEdit, id);
}

void StandaloneControllerLink::endEdit(int32_t id)
{
    if (object)
        object->callHost(audioMasterEndEdit, id);
}

std::string StandaloneControllerLink::getHostName()
{
    if (!object)
        return {};
    // The host fills at most this much; the rest stays zero.
    char vendor[256] = {};
    char product[256] = {};
    object->getHostVendorString(vendor);
    object->getHostProductString(product);
    // Forces a terminator even if the host wrote all 256 bytes without one.
    vendor[sizeof(vendor) - 1] = 0;
    product[sizeof(product) - 1] = 0;
    std::string name = vendor;
    // Vendor and product are joined by one space, and either one alone stands without a separator:
    // "A" and "B" give "A B", and an empty vendor gives just "B".
    if (product[0])
        name += name.empty() ? std::string(product) : " " + std::string(product);
    char line[600];
    std::snprintf(line, sizeof(line), "Host name = %s \n", name.c_str());
    win::OutputDebugStringA(line);
    return name;
}

bool StandaloneControllerLink::sendBinaryMessage(const char* command, const void* data, uint32_t size)
{
    // Cleared first so a refusal from an earlier send never lingers; with no object it stays 0.
    refusal = 0;
    if (!object)
        return false;
    // The byte count travels in the integer slot and the data as the pointer; the float slot is
    // unused here.
    const bool done = object->handleEditorMessage(Brakmor::kByteCommand, command, 0.0f, int64_t(size), data);
    if (!done)
        refusal = object->lastExportError();
    return done;
}

void StandaloneControllerLink::sendIntMessage(const char* command, int64_t value)
{
    if (object)
        object->handleEditorMessage(Brakmor::kIntCommand, command, 0.0f, value, nullptr);
}

void StandaloneControllerLink::sendFloatMessage(const char* command, float value)
{
    if (object)
        object->handleEditorMessage(Brakmor::kFloatCommand, command, value, 0, nullptr);
}

bool StandaloneControllerLink::sendStringMessage(const char* command, const std::string& text)
{
    return object &&
           object->handleEditorMessage(Brakmor::kStringCommand, command, 0.0f, int64_t(text.size()), text.data());
}

double StandaloneControllerLink::getHiddenParam(int32_t index)
{
    return object ? object->getHiddenParam(index) : 0.0;
}

bool StandaloneControllerLink::setHiddenParam(int32_t index, double value)
{
    return object && object->setHiddenParam(index, value);
}

void StandaloneControllerLink::refreshEditor()
{
    if (object)
        object->refreshEditorFromEngine();
}

double StandaloneControllerLink::getButtonThreshold()
{
    // 0.5 is the ordinary midpoint; only an NKS host gets the object's own, lower threshold.
    return object && object->isNksHost() ? Brakmor::kNksSwitchThreshold : 0.5;
}

bool StandaloneControllerLink::isNksHost()
{
    return object && object->isNksHost();
}
