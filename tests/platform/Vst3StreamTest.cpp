// IBStreamer over our memory stream: byte orders, short reads, seeking.
#include "IBStreamer.h"
#include "MemoryStream.h"
#include "Vst3RawCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Steinberg;

TEST(Vst3Stream, ValuesGoOutInTheChosenByteOrder)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    // Both streamers share one stream and its position. The little-endian one writes 4 3 2 1, then
    // the big-endian one appends 1 2 3 4 and A1 B2, ten bytes in all.
    IBStreamer little(stream, kLittleEndian);
    little.writeInt32(0x01020304);
    IBStreamer big(stream, kBigEndian);
    big.writeInt32(0x01020304);
    big.writeInt16u(0xA1B2);
    const unsigned char expected[] = {4, 3, 2, 1, 1, 2, 3, 4, 0xA1, 0xB2};
    ASSERT_EQ(stream->getSize(), 10);
    EXPECT_EQ(std::memcmp(stream->getData(), expected, sizeof(expected)), 0);
}

TEST(Vst3Stream, RoundTripOfEveryKind)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    IBStreamer out(stream);
    out.writeInt8(-3);
    out.writeInt64(-1234567890123LL);
    out.writeFloat(0.5f);
    out.writeDouble(-2.25);
    out.writeBool(true);
    const int32 ints[3] = {7, -8, 9};
    out.writeInt32Array(ints, 3);

    // Writing left the position at the end, so the stream must be rewound before a second streamer
    // reads.
    stream->seek(0, IBStream::kIBSeekSet);
    IBStreamer in(stream);
    int8 a = 0;
    int64 b = 0;
    float c = 0;
    double d = 0;
    bool e = false;
    int32 back[3] = {};
    // The && chain stops at the first failing read, so one check covers every value in the order
    // it was written.
    EXPECT_TRUE(in.readInt8(a) && in.readInt64(b) && in.readFloat(c) && in.readDouble(d) && in.readBool(e) &&
                in.readInt32Array(back, 3));
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, -1234567890123LL);
    EXPECT_EQ(c, 0.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_TRUE(e);
    EXPECT_EQ(back[1], -8);
    int32 more = 77;
    // Every written byte has been consumed by now, so a further int32 has nothing to read.
    EXPECT_FALSE(in.readInt32(more));
    EXPECT_EQ(more, 77); // a failed read leaves the target alone
}

TEST(Vst3Stream, ShortStreamsFailValueByValue)
{
    const char three[3] = {1, 2, 3};
    IPtr<MemoryStream> stream = owned(new MemoryStream(three, 3));
    IBStreamer in(stream);
    int16 first = 0;
    int32 second = 0;
    EXPECT_TRUE(in.readInt16(first));
    // Bytes 1 and 2 reading as 0x0201 shows that the default order is little-endian. The one byte
    // left cannot fill an int32.
    EXPECT_EQ(first, 0x0201);
    EXPECT_FALSE(in.readInt32(second));
    IBStreamer none(nullptr);
    EXPECT_FALSE(none.readInt32(second));
    EXPECT_EQ(none.tell(), -1);
}

TEST(Vst3Stream, SeekingIsBoundedAndSlotsAreInOrder)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    void* face = static_cast<IBStream*>(stream.get());
    char data[4] = {9, 8, 7, 6};
    int32 done = 0;
    // Through raw slots, 4 writes, 5 seeks, 3 reads and 6 tells. Writing four bytes leaves the
    // position at 4. After seeking to 1, asking for 8 bytes yields only the 3 left, starting with
    // 8, and tell then reports 4 again.
    EXPECT_EQ((callSlot<tresult, void*, int32, int32*>(face, 4, data, 4, &done)), kResultOk);
    EXPECT_EQ(done, 4);
    int64 pos = -1;
    EXPECT_EQ((callSlot<tresult, int64, int32, int64*>(face, 5, 1, IBStream::kIBSeekSet, &pos)), kResultOk);
    EXPECT_EQ(pos, 1);
    char back[8] = {};
    EXPECT_EQ((callSlot<tresult, void*, int32, int32*>(face, 3, back, 8, &done)), kResultOk);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(back[0], 8);
    EXPECT_EQ((callSlot<tresult, int64*>(face, 6, &pos)), kResultOk);
    EXPECT_EQ(pos, 4);

    // From position 4, an offset of -5 lands before the start. Extreme offsets from the end or
    // from the current position would leave the int64 range. 7 is not a seek mode, and a negative
    // byte count is refused.
    EXPECT_EQ(stream->seek(-5, IBStream::kIBSeekCur), kInvalidArgument);
    EXPECT_EQ(stream->seek(std::numeric_limits<int64>::min(), IBStream::kIBSeekEnd), kInvalidArgument);
    EXPECT_EQ(stream->seek(std::numeric_limits<int64>::max(), IBStream::kIBSeekCur), kInvalidArgument);
    EXPECT_EQ(stream->seek(0, 7), kInvalidArgument);
    EXPECT_EQ(stream->read(back, -1, &done), kInvalidArgument);
    // Past the end: reads give nothing, a write fills the gap with zeros.
    EXPECT_EQ(stream->seek(2, IBStream::kIBSeekEnd), kResultOk);
    EXPECT_EQ(stream->read(back, 4, &done), kResultOk);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream->write(data, 1, &done), kResultOk);
    int64 size = 0;
    stream->getStreamSize(size);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(stream->getData()[5], 0);
}
