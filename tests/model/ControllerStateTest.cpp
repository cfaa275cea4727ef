// The controller's own state: three hidden settings behind version 3.
#include "ControllerState.h"
#include "StateTestSupport.h"

using namespace Steinberg;

TEST(ControllerState, LayoutAndRoundTrip)
{
    MemoryStream stream;
    IBStreamer out(&stream);
    const double two[2] = {0.5, 1.0};
    ASSERT_TRUE(writeControllerState(out, two, 2)); // a missing slot is written as 0
    ByteBuilder expected;
    // Version 3 as a 64-bit integer, then the three values as doubles: 32 bytes in all.
    expected.i64(3).f64(0.5).f64(1.0).f64(0.0);
    EXPECT_EQ(bytesOf(stream), expected.b);

    auto in = streamOf(expected.b, 9);
    IBStreamer reader(in);
    auto values = readControllerState(reader);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::array<double, 3>{0.5, 1.0, 0.0}));
}

TEST(ControllerState, RefusesWrongVersionsAndShortStreams)
{
    ByteBuilder good;
    good.i64(3).f64(0.5).f64(1.5).f64(1.0);
    // Every cut from 0 to 31 bytes is refused, so no prefix of the record passes.
    for (size_t n = 0; n < good.b.size(); ++n) {
        auto s = streamOf(Bytes(good.b.begin(), good.b.begin() + long(n)));
        IBStreamer in(s);
        EXPECT_FALSE(readControllerState(in)) << n;
    }
    ByteBuilder v2;
    // The same layout under version 2 is refused too.
    v2.i64(2).f64(0.5).f64(0.5).f64(0.5);
    auto s = streamOf(v2.b);
    IBStreamer in(s);
    EXPECT_FALSE(readControllerState(in));
}

TEST(ControllerState, WriteFailuresAreReported)
{
    const double three[3] = {0.1, 0.2, 0.3};
    // Each limit is short of the 32-byte record: at the start, after the version, after the first
    // value and one byte before the end.
    for (int64 limit : {0, 8, 16, 31}) {
        FailingStream stream(limit);
        IBStreamer out(&stream);
        EXPECT_FALSE(writeControllerState(out, three, 3)) << limit;
    }
}
