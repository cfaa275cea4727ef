// Interface IDs must match Linux hosts byte for byte.
#include "Vst3Interfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Steinberg;

namespace {

// Formats each byte of the id as two uppercase hex digits in storage order, so the expected
// strings below read as the bytes lie in memory. The cast to unsigned char keeps a byte above 0x7F
// from being sign-extended before formatting, and buf holds the two digits plus the terminator.
std::string hex(const InterfaceID& id)
{
    std::string s;
    char buf[3];
    for (char c : id.bytes) {
        std::snprintf(buf, sizeof(buf), "%02X", static_cast<unsigned char>(c));
        s += buf;
    }
    return s;
}

// One expected id: name only labels a failed check, and bytes is the hex text that hex() must
// produce for id, two digits per byte.
struct Case {
    const char* name;
    InterfaceID id;
    const char* bytes;
};

// Both tests walk this table, so a new interface is checked by both as soon as its row is added
// here with its expected bytes.
const Case kCases[] = {
    {"FUnknown", FUnknown::iid, "0000000000000000C000000000000046"},
    {"IPluginBase", IPluginBase::iid, "22888DDB156E45AE8358B34808190625"},
    {"IPluginFactory", IPluginFactory::iid, "7A4D811C52114A1FAED9D2EE0B43BF9F"},
    {"IPluginFactory2", IPluginFactory2::iid, "0007B650F24B4C0BA464EDB9F00B2ABB"},
    {"IPluginFactory3", IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931"},
    {"IComponent", Vst::IComponent::iid, "E831FF31F2D54301928EBBEE25697802"},
    {"IAudioProcessor", Vst::IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D"},
    {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid, "2A654303EF764E3D95B5FE83730EF6D0"},
    {"IConnectionPoint", Vst::IConnectionPoint::iid, "70A4156F6E6E4026989148BFAA60D8D1"},
    {"IMessage", Vst::IMessage::iid, "936F033BC6C047DBBB0882F813C1E613"},
    {"IAttributeList", Vst::IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4"},
    {"IBStream", IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B"},
    {"ISizeableStream", ISizeableStream::iid, "04F9549EE02F4E6E87E86A8747F4E17F"},
    {"IEditController", Vst::IEditController::iid, "DCD7BBE37742448DA874AACC979C759E"},
    {"IEditController2", Vst::IEditController2::iid, "7F4EFE59F3204967AC27A3AEAFB63038"},
    {"IComponentHandler", Vst::IComponentHandler::iid, "93A0BEA30BD045DB8E890B0CC1E46AC6"},
    {"IComponentHandler2", Vst::IComponentHandler2::iid, "F040B4B3A36045ECABCDC045B4D5A2CC"},
    {"IMidiMapping", Vst::IMidiMapping::iid, "DF0FF9F749B74669B63AB7327ADBF5E5"},
    {"IMidiLearn", Vst::IMidiLearn::iid, "6B2449CC419740B5AB3C79DAC5FE5C86"},
    {"IHostApplication", Vst::IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5"},
    {"IParameterChanges", Vst::IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D"},
    {"IParamValueQueue", Vst::IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA"},
    {"IEventList", Vst::IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44"},
    {"IPlugView", IPlugView::iid, "5BC32507D06049EAA6151B522B755B29"},
    {"IPlugFrame", IPlugFrame::iid, "367FAF01AFA946938D4DA2A0ED0882A3"},
    {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid, "65ED96908AC445258AADEF7A72EA703F"},
    {"IRunLoop", Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389"},
    {"IEventHandler", Linux::IEventHandler::iid, "561E65C913A0496F813A2C35654D7983"},
    {"ITimerHandler", Linux::ITimerHandler::iid, "10BDD94F41424774821FAD8FECA72CA9"},
    {"IUnitInfo", Vst::IUnitInfo::iid, "3D4BD6B5913A4FD2A886E768A5EB92C1"},
};

TEST(Vst3InterfaceIds, EveryIdHasTheLinuxByteOrder)
{
    // On a mismatch gtest prints both hex strings along with the interface's name, so the
    // differing bytes can be read straight off the output.
    for (const Case& c : kCases)
        EXPECT_EQ(hex(c.id), c.bytes) << c.name;
}

// queryInterface answers by this comparison: one byte apart anywhere is another interface,
// and a host's null id is none.
TEST(Vst3InterfaceIds, EqualityReadsEveryByte)
{
    for (const Case& c : kCases) {
        // A separate object with the same bytes must compare equal, so equality cannot rest on the
        // two ids sharing an address.
        const InterfaceID copy = c.id;
        EXPECT_TRUE(iidEqual(c.id, copy)) << c.name;
        // A null id compares unequal whichever side it is on.
        EXPECT_FALSE(iidEqual(nullptr, c.id)) << c.name;
        EXPECT_FALSE(iidEqual(c.id, nullptr)) << c.name;
        // Flipping the lowest bit of one byte at a time shows that every position takes part. A
        // comparison that skipped byte k, or stopped before it, would call the pair equal for that
        // k. XOR with 0x01 changes the byte whatever its value.
        for (size_t k = 0; k < sizeof copy.bytes; ++k) {
            InterfaceID other = c.id;
            other.bytes[k] = char(other.bytes[k] ^ 0x01);
            EXPECT_FALSE(iidEqual(c.id, other)) << c.name << " byte " << k;
        }
    }
}

TEST(Vst3InterfaceIds, ResultCodesAreTheLinuxValues)
{
    // The values are pinned one by one. kResultOk and kResultTrue are both 0, so a success check
    // cannot tell them apart, while kResultFalse is a distinct positive value.
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultTrue, 0);
    EXPECT_EQ(kResultFalse, 1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
    EXPECT_EQ(kInternalError, 4);
    EXPECT_EQ(kNotInitialized, 5);
    EXPECT_EQ(kOutOfMemory, 6);
}

} // namespace
