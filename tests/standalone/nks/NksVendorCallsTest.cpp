// An NKS host's vendor-specific calls to the standalone program's object.
#include "BrakmorNksMap.h"
#include "StandaloneRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xEE;

// Each helper returns the bytes a Bytes builder collects for its value. sizeAnswer appends a
// one-byte flag after the 8-byte size, the shape the size queries write.
std::vector<uint8_t> le32(int32_t v)
{
    return Bytes().le(v).b;
}
std::vector<uint8_t> le64(int64_t v)
{
    return Bytes().le(v).b;
}
std::vector<uint8_t> sizeAnswer(int64_t size, uint8_t flag)
{
    return Bytes().le(size).u8(flag).b;
}

TEST(NksVendorCalls, EachCallAnswersWritesAndSaysWhatTheTableSays)
{
    // One row per vendor-specific call holds the index and value given to dispatch, whether the
    // buffer pointer goes along, and what the host stored there first. It also holds the expected
    // answer, buffer bytes, stdout text and NKS-host state.
    struct Case {
        const char* what;
        int32_t index;
        intptr_t value;
        bool withPointer;
        std::vector<uint8_t> given; // what the host put at the pointer
        intptr_t answer;
        std::vector<uint8_t> written; // the buffer's first bytes afterwards
        std::string printed;
        bool nksHost;
    };
    // Rows group by the index's upper half. 0x4E49 reads a known value into the buffer, and 0x4E69
    // writes its size and a flag. 0x6E69 takes a host report whose byte count, given as value,
    // must match the report's size; a wrong count answers 0 and leaves the buffer as given. Only a
    // version read with a pointer makes the object an NKS host.
    const Case cases[] = {
        {"get editor modes", 0x4E49000C, 0, true, {}, 1, le32(3), "", false},
        {"get current editor mode", 0x4E49000D, 0, true, {}, 1, le32(0), "", false},
        {"get NKS version", 0x4E490020, 0, true, {}, 1, le64(1), "", true},
        {"get NKS version without a pointer", 0x4E490020, 0, false, {}, 0, {}, "", false},
        {"get an unknown value", 0x4E490063, 0, true, {}, 0, {}, "", false},
        {"size of the editor modes", 0x4E69000C, 0, true, {}, 1, sizeAnswer(4, 0), "", false},
        {"size of the current mode", 0x4E69000D, 0, true, {}, 1, sizeAnswer(4, 1), "", false},
        {"size of the version", 0x4E690020, 0, true, {}, 1, sizeAnswer(8, 1), "", false},
        {"size without a pointer", 0x4E69000D, 0, false, {}, 1, {}, "", false},
        {"size of an unknown value", 0x4E690063, 0, true, {}, 0, {}, "", false},
        {"host sets the compact view", 0x6E69000D, 4, true, le32(2), 1, le32(2), "Set the plugin to compact view\n",
         false},
        {"host sets the big view", 0x6E69000D, 4, true, le32(1), 1, le32(1), "Set the plugin to big view\n", false},
        {"host sets another view", 0x6E69000D, 4, true, le32(7), 1, le32(7), "Set the plugin to not embedded view\n",
         false},
        {"view report of the wrong size", 0x6E69000D, 8, true, le64(2), 0, le64(2), "", false},
        {"host reports its version", 0x6E690020, 8, true, le64(5), 1, le64(5),
         "Current nks version of the host is: 5\n", false},
        {"version report of the wrong size", 0x6E690020, 4, true, le32(5), 0, le32(5), "", false},
        {"report without a pointer", 0x6E690020, 8, false, {}, 0, {}, "", false},
        {"unknown report", 0x6E690022, 4, true, le32(1), 0, le32(1), "", false},
        {"another family", 0x4B490022, 0, true, {}, 0, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per row keeps isNksHost from carrying over from an earlier row.
        StandaloneRig rig(false);
        uint8_t buffer[32];
        // Filling with kUntouched first lets the loop below spot any byte written past the
        // expected value.
        std::memset(buffer, kUntouched, sizeof(buffer));
        if (!c.given.empty())
            std::memcpy(buffer, c.given.data(), c.given.size());

        // Stdout is captured around the dispatch alone, since the report rows print their message
        // there.
        testing::internal::CaptureStdout();
        const intptr_t answer = rig.host.dispatch(effVendorSpecific, c.index, c.value,
                                                  c.withPointer ? buffer : nullptr);
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(rig.object->isNksHost(), c.nksHost);
        // Rows that expect no write compare empty vectors here, and the loop after them checks all
        // 32 bytes instead.
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + c.written.size()), c.written);
        // Nothing beyond the value itself is written into the host's buffer.
        for (size_t i = c.written.size(); i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], kUntouched) << "byte " << i;
    }
}

TEST(NksVendorCalls, AnObjectAskedNothingIsNoNksHostAndSetsNothingUp)
{
    StandaloneRig rig(false);
    rig.host.hostCanDo = {"NIMKPIVendorSpecificCallbacks"};
    // The host takes vendor callbacks, but no version was asked, so the deferred set-up sends
    // nothing.
    rig.object->runDeferredNksInit();
    EXPECT_FALSE(rig.object->isNksHost());
    EXPECT_TRUE(rig.host.vendorCalls.empty());
    // A switch still counts as on from 0.5.
    BrakmorSynth& e = rig.engine();
    // With no set-up the switch threshold stays at 0.5: 0.49 reads back as off and 0.5 as on.
    e.setParameter(kDelay, 0.49);
    EXPECT_EQ(e.getParameter(kDelay), 0.0f);
    e.setParameter(kDelay, 0.5);
    EXPECT_EQ(e.getParameter(kDelay), 1.0f);
}

TEST(NksControllerMapBytes, IsOneKnownSizeAndBeginsWithTheNi8Map)
{
    const std::vector<uint8_t>& map = nksControllerMap();
    // Only the size and the first seven bytes are pinned here; the rest of the map is not checked.
    ASSERT_EQ(map.size(), 1010u);
    const std::vector<uint8_t> head = {0x81, 0xA3, 'n', 'i', '8', 0x94, 0x98};
    EXPECT_EQ(std::vector<uint8_t>(map.begin(), map.begin() + 7), head);
}

} // namespace
