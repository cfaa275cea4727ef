// Every state and chunk the model writes, byte for byte, from one fixed engine state; the
// older chunk, which nothing writes any more, through the state it reads into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "ControllerState.h"
#include "FormatGoldens.h"
#include "IBStreamer.h"
#include "LegacyChunk.h"
#include "MemoryStream.h"
#include "ProcessorState.h"
#include "ProcessorStateStream.h"
#include "ProgramChunk.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UserDefaults.h"

namespace {

using Steinberg::IBStreamer;
using Steinberg::MemoryStream;

// Copies all the stream's bytes, from its start up to its size, whatever its read position.
std::vector<uint8_t> bytesOf(const MemoryStream& s)
{
    const auto* p = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(p, p + s.getSize());
}

// Each test runs with a ScopedRegistry and a data folder of its own. data is declared before
// dataHome, so the folder exists when XDG_DATA_HOME is pointed at it.
class FormatGoldens : public ::testing::Test {
protected:
    // The engine reads the user's settings and default pattern when made: none here.
    FormatGoldens() : dataHome("XDG_DATA_HOME", data.path().c_str()) {}

    // Shapes a fresh engine with formats::shapeEngine and then applies a ProcessorStateData whose
    // random flags are formats::kRandomFlags, so every golden that uses it starts from the same
    // engine.
    std::unique_ptr<BrakmorSynth> shapedEngine()
    {
        auto synth = std::make_unique<BrakmorSynth>();
        formats::shapeEngine(*synth);
        ProcessorStateData flagsOnly;
        flagsOnly.randomFlags = formats::kRandomFlags;
        applyProcessorState(*synth, flagsOnly);
        return synth;
    }

    ScopedRegistry registry;
    TempFolder data;
    ScopedEnv dataHome;
};

TEST_F(FormatGoldens, ProcessorStateAndBankFiles)
{
    auto synth = shapedEngine();
    auto stream = Steinberg::owned(new MemoryStream);
    ASSERT_TRUE(saveComponentState(synth->savedState(), stream));
    formats::expectFormat("processor-state.bin", bytesOf(*stream));

    // The standalone program stores "Delay Sync" as its plain value.
    auto plain = Steinberg::owned(new MemoryStream);
    IBStreamer out(plain, Steinberg::kLittleEndian);
    // The false argument selects the plain Delay Sync value, while saveComponentState above gives
    // the other form.
    ASSERT_TRUE(writeProcessorState(out, synth->savedState(), false));
    formats::expectFormat("processor-state-plain-delay-sync.bin", bytesOf(*plain));

    TempFolder dir;
    ASSERT_TRUE(saveBankFile(dir.path() + "/bank.b303", synth->savedState()));
    formats::expectFormat("bank.b303", formats::fileBytes(dir.path() + "/bank.b303"));
    // Passing false gives the bank-file form of the plain Delay Sync state.
    ASSERT_TRUE(saveBankFile(dir.path() + "/program.b303", synth->savedState(), false));
    formats::expectFormat("bank-plain-delay-sync.b303", formats::fileBytes(dir.path() + "/program.b303"));
}

TEST_F(FormatGoldens, ControllerStateAndProgramChunk)
{
    auto stream = Steinberg::owned(new MemoryStream);
    IBStreamer out(stream, Steinberg::kLittleEndian);
    ASSERT_TRUE(writeControllerState(out, formats::kHidden.data(), int(formats::kHidden.size())));
    formats::expectFormat("controller-state.bin", bytesOf(*stream));

    auto synth = shapedEngine();
    // The program chunk takes the shaped engine's saved state together with the same three hidden
    // values written alone above.
    formats::expectFormat("program-chunk.bin", writeProgramChunk(synth->savedState(), formats::kHidden));
}

// A version-2 chunk as the plug-in's first versions wrote it, read into a fresh engine.
TEST_F(FormatGoldens, LegacyChunkAsTheStateItBecomes)
{
    // The chunk holds version 2, the extra byte 0 and the value count kMaxParams. The values
    // follow as floats, then the pattern count, and for each pattern its slot, its length,
    // note/slide/accent per step, a name length and a zero-padded name field.
    std::vector<uint8_t> b = {2, 0, uint8_t(LegacyFormat::kMaxParams)};
    // put appends a value's bytes in the machine's order, which matches the little-endian reader
    // only on a little-endian machine.
    auto put = [&b](const auto& v) {
        uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.insert(b.end(), raw, raw + sizeof v);
    };
    // "Legacy" off in the chunk: read from a "VstW" state it is switched on.
    for (int id = 0; id < LegacyFormat::kMaxParams; ++id)
        put(id == kLegacy ? 0.0f : float(formats::settingValue(uint32_t(id))));
    b.push_back(uint8_t(std::size(formats::kPatternSlots)));
    for (int32_t slot : formats::kPatternSlots) {
        const PatternMessage m = formats::patternFor(slot);
        b.push_back(uint8_t(slot));
        b.push_back(uint8_t(m.length));
        for (int i = 0; i < m.length; ++i) {
            // The note passes through int8_t so a negative note keeps its low byte; for example,
            // -1 is written as 0xFF.
            b.push_back(uint8_t(int8_t(m.steps[i].note)));
            b.push_back(m.steps[i].slide);
            b.push_back(m.steps[i].accent);
        }
        // Names longer than kNameField are cut to it, and both the length byte and the zero-filled
        // field hold the cut name.
        const size_t n = std::min<size_t>(m.name.size(), LegacyFormat::kNameField);
        b.push_back(uint8_t(n));
        std::vector<uint8_t> field(LegacyFormat::kNameField, 0);
        std::copy_n(m.name.begin(), n, field.begin());
        b.insert(b.end(), field.begin(), field.end());
    }
    auto in = Steinberg::owned(new MemoryStream(b.data(), Steinberg::TSize(b.size())));
    IBStreamer reader(in, Steinberg::kLittleEndian);
    const auto chunk = readLegacyChunk(reader);
    ASSERT_TRUE(chunk);

    // The same parsed chunk is applied once as if read from a "VstW" state and once as if from a
    // bank, with one golden for each source.
    for (bool fromVstState : {true, false}) {
        BrakmorSynth synth;
        applyLegacyChunk(synth, *chunk, fromVstState);
        auto stream = Steinberg::owned(new MemoryStream);
        ASSERT_TRUE(saveComponentState(synth.savedState(), stream));
        formats::expectFormat(fromVstState ? "legacy-chunk-from-vst-state.bin" : "legacy-chunk-from-bank.bin",
                              bytesOf(*stream));
    }
}

// What the settings page stores: every file the registry stand-in writes.
TEST_F(FormatGoldens, UserDefaultsInTheRegistry)
{
    UserDefaults values;
    values.hidden = {formats::kHidden[0], formats::kHidden[1], formats::kHidden[2]};
    for (size_t i = 0; i < values.params.size(); ++i)
        values.params[i] = formats::settingValue(kStoredSettings[i].id);
    values.randomFlags = formats::kRandomFlags;
    ASSERT_TRUE(storeUserDefaults(values));

    std::map<std::string, std::vector<uint8_t>> files;
    // Only regular files count, keyed by their path relative to the registry root, so exactly one
    // settings file must result.
    for (const auto& e : std::filesystem::recursive_directory_iterator(registry.path()))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), registry.path()).string()] = formats::fileBytes(
                e.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "Veldrinax/Brakmor/settings.reg");
    formats::expectFormat("user-defaults.reg", files.begin()->second);
}

} // namespace
