// The identity hosts see: class IDs by the GUID rule, the VST 2 ID, the AAX description.
#include "Identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace BrakmorIdentity;

namespace {

// The 16 bytes of the letters, the VST 2 ID and the lower-case name, zero-padded, stored
// as a GUID: the first 32-bit value and the next two 16-bit values low byte first.
std::string guidBytes(const std::string& text)
{
    // Pads to 16 bytes, then reverses bytes 0 to 3 and swaps 4 with 5 and 6 with 7, keeping 8 to
    // 15: input b0 b1 b2 b3 b4 b5 b6 b7 comes out b3 b2 b1 b0 b5 b4 b7 b6.
    std::string b = text;
    b.resize(16, '\0');
    std::string out = b;
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = b[size_t(3 - i)];
    out[4] = b[5], out[5] = b[4], out[6] = b[7], out[7] = b[6];
    return out;
}

TEST(Identity, ClassIdsFollowTheGuidRule)
{
    // Each ID is checked both against the rule and against its literal bytes, so a mistake in
    // guidBytes alone cannot make both checks pass.
    EXPECT_EQ(std::string(ProcessorUID, 16), guidBytes("VSTbkm3brakmor"));
    EXPECT_EQ(std::string(ControllerUID, 16), guidBytes("VSEbkm3brakmor"));
    EXPECT_EQ(std::string(ProcessorUID, 16), std::string("bTSVmkb3rakmor\0\0", 16));
    EXPECT_EQ(std::string(ControllerUID, 16), std::string("bESVmkb3rakmor\0\0", 16));
}

TEST(Identity, FourCharacterCodesPutTheFirstCharacterHighest)
{
    EXPECT_EQ(kVst2UniqueId, 0x626B6D33u);
    // fourCC is checked against a fixed 32-bit value for a known four-letter code.
    EXPECT_EQ(fourCC("VLDX"), 0x564C4458u);
    EXPECT_STREQ(kVendor, "Veldrinax");
    // The contact string only has to start with mailto:; rfind from position 0 returns 0 only for
    // that prefix.
    EXPECT_EQ(std::string(kVendorEmail).rfind("mailto:", 0), 0u);
}

TEST(Identity, AaxDescription)
{
    const AaxEffectDescription* d = getAaxEffectDescription();
    EXPECT_STREQ(d->manufacturer, "Veldrinax");
    EXPECT_STREQ(d->product, "Brakmor");
    EXPECT_EQ(d->manufacturerId, fourCC("VLDX"));
    EXPECT_EQ(d->productId, fourCC("BRKT"));
    EXPECT_STREQ(d->category, "Instrument");
    // The AAX description names the processor's class ID, compared over all 16 bytes.
    EXPECT_EQ(std::memcmp(d->vst3PluginId, ProcessorUID, 16), 0);
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->pageFile, nullptr);

    // The plugins array must hold a mono entry, then a stereo entry, then an all-zero end entry.
    struct Variant {
        const char* suffix;
        uint32_t nativeId, audioSuiteId;
        int32_t outputs;
    } variants[] = {{"mono", fourCC("BRK1"), fourCC("BRX1"), 1}, {"stereo", fourCC("BRK2"), fourCC("BRX2"), 2}};
    const AaxPluginDescription* p = d->plugins;
    for (const Variant& v : variants) {
        const std::string effectId = p->effectId;
        // effectId only has to end with the variant's suffix; its start is not checked.
        EXPECT_EQ(effectId.substr(effectId.size() - std::strlen(v.suffix)), v.suffix);
        EXPECT_STREQ(p->name, "Brakmor");
        EXPECT_EQ(p->nativeId, v.nativeId);
        EXPECT_EQ(p->audioSuiteId, v.audioSuiteId);
        // No audio inputs and no side chain, only outputs.
        EXPECT_EQ(p->inputChannels, 0);
        EXPECT_EQ(p->outputChannels, v.outputs);
        EXPECT_EQ(p->sideChainInputChannels, 0);
        EXPECT_STREQ(p->midiInput->name, "Brakmor MIDI In");
        // 0xffff sets all 16 MIDI channel bits.
        EXPECT_EQ(p->midiInput->channelMask, 0xffffu);
        EXPECT_STREQ(p->midiOutput->name, "Brakmor MIDI Out");
        EXPECT_EQ(p->midiOutput->channelMask, 0xffffu);
        EXPECT_EQ(p->auxOutputCount, 0);
        // Only the first meter pointer is checked, and it must be null.
        EXPECT_EQ(p->meters[0], nullptr);
        EXPECT_EQ(p->latency, 0);
        ++p;
    }
    const AaxPluginDescription zero{};
    // memcmp compares every byte of the entry after the last variant with a value-initialised
    // entry.
    EXPECT_EQ(std::memcmp(p, &zero, sizeof(zero)), 0); // the end entry
}

} // namespace
