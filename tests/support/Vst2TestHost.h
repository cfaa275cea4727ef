/*
 * Routes a plug-in's callbacks back to the right host object and keeps what they carried. attach
 * stores the host in the effect's resvd1, so callback finds it from then on; before attach runs,
 * callback falls back to the static loading() slot. Once attached, a test drives the plug-in with
 * start, sendEvents and process, and ends with close. answer fills the public fields (received,
 * automated, edits, vendorCalls and the counters), which the test then reads.
 */
#pragma once
// A small VST 2 host for tests: it reaches a plug-in only through the effect record (the
// dispatcher, processReplacing, setParameter, getParameter) and answers its callbacks the
// way Linux hosts do, recording what the plug-in sent.
#include "Vst2Abi.h"
#include "Vst2MidiList.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

class Vst2TestHost {
public:
    // offset is the event's deltaFrames within the block.
    struct Midi {
        int32_t offset;
        uint8_t status, data1, data2;
    };

    // The host the entry call reaches before the effect record exists.
    static Vst2TestHost*& loading()
    {
        // One slot shared by every host in the process: a test sets it just before the entry call
        // and clears it right after.
        static Vst2TestHost* host = nullptr;
        return host;
    }

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        // resvd1 is non-zero only after attach, so earlier callbacks, including those with a null
        // effect, go to loading(); with neither set the answer is 0.
        Vst2TestHost* host = effect && effect->resvd1 ? reinterpret_cast<Vst2TestHost*>(effect->resvd1) : loading();
        return host ? host->answer(opcode, index, value, ptr, opt) : 0;
    }

    // Takes the effect made by an entry or a constructor.
    void attach(AEffect* e)
    {
        effect = e;
        // attach(nullptr) only clears effect and leaves no mark on any record.
        if (effect)
            effect->resvd1 = reinterpret_cast<intptr_t>(this);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        // Needs an attached effect; there is no null check here.
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void start(float rate = 44100.0f, int32_t block = 512)
    {
        sampleRate = rate;
        // Order as hosts use it: open, sample rate (passed in opt), block size (in value), then
        // mains on (value 1).
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, block);
        dispatch(effMainsChanged, 0, 1);
    }

    void close()
    {
        if (!effect)
            return;
        // Mains go off before effClose; effect is then nulled, so a second close returns at the
        // check above.
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
        effect = nullptr;
    }

    std::string text(int32_t opcode, int32_t index = 0)
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        // Forces a terminator even if the plug-in fills all 256 bytes.
        buffer[255] = 0;
        return buffer;
    }

    // Events for the next block.
    void sendEvents(const std::vector<Midi>& events)
    {
        // The list lives only for this call, so the plug-in must take the events during
        // effProcessEvents.
        Vst2MidiList list(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            list.set(i, events[i].status, events[i].data1, events[i].data2, events[i].offset);
        dispatch(effProcessEvents, 0, 0, list.vstEvents());
    }

    // One block; the transport moves on as a host's would.
    void process(int32_t frames)
    {
        // Any sample the plug-in leaves unwritten stays 1234, which sets it apart from audio it
        // produced.
        left.assign(size_t(frames), 1234.0f);
        right.assign(size_t(frames), 1234.0f);
        float* outs[2] = {left.data(), right.data()};
        float* ins[1] = {nullptr};
        effect->processReplacing(effect, ins, outs, frames);
        if (time.flags & kVstTransportPlaying) {
            time.samplePos += frames;
            const double tempo = time.tempo > 0.0 ? time.tempo : 120.0;
            // Quarter notes advanced: for example 512 frames at 120 bpm and 44100 Hz gives 512·120
            // / 2646000 ≈ 0.0232. A tempo of zero or below counts as 120.
            time.ppqPos += frames * tempo / (60.0 * sampleRate);
        }
    }

    void setTransport(bool playing, double tempo)
    {
        // Resets samplePos and ppqPos to zero; a playing transport also gets kVstTransportChanged.
        time = VstTimeInfo{};
        time.sampleRate = sampleRate;
        time.tempo = tempo;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid |
                     (playing ? kVstTransportPlaying | kVstTransportChanged : 0);
        // From here on audioMasterGetTime returns the address of time instead of 0.
        timeValid = true;
    }

    AEffect* effect = nullptr;
    // Read by start, setTransport, process and the sample-rate answer.
    float sampleRate = 44100.0f;
    bool timeValid = false;
    VstTimeInfo time{};
    std::string product = "Test Host";
    std::string vendor = "Test Maker";
    std::vector<Midi> received;
    std::vector<std::pair<int32_t, float>> automated;
    std::vector<std::array<int32_t, 2>> edits; // {opcode, index} of begin and end
    int32_t displayUpdates = 0;
    std::vector<std::array<int32_t, 2>> windowSizes; // {width, height} the plug-in asked for
    int32_t midiWanted = 0;
    // Counts every time request, including those answered with 0.
    int32_t timeRequests = 0;
    std::vector<float> left, right;
    // canDo strings the host answers yes (1) to; every other one gets 0.
    std::vector<std::string> hostCanDo;
    struct VendorCall {
        int32_t index;
        intptr_t value;
        std::vector<uint8_t> data; // value bytes at ptr, when value is a size
    };
    std::vector<VendorCall> vendorCalls;
    // Returned to each vendor-specific call.
    intptr_t vendorAnswer = 1;

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetTime:
            ++timeRequests;
            // The member's own address, valid while the host lives, so later changes to time show
            // through.
            return timeValid ? reinterpret_cast<intptr_t>(&time) : 0;
        case audioMasterProcessEvents: {
            const auto* list = static_cast<const VstEvents*>(ptr);
            for (int32_t i = 0; list && i < list->numEvents; ++i) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
                // Only MIDI records of exactly the declared size are kept; anything else is
                // skipped without a trace.
                if (m->type == kVstMidiType && m->byteSize == int32_t(sizeof(VstMidiEvent)))
                    received.push_back(
                        {m->deltaFrames, uint8_t(m->midiData[0]), uint8_t(m->midiData[1]), uint8_t(m->midiData[2])});
            }
            return 1;
        }
        case audioMasterAutomate:
            automated.emplace_back(index, opt);
            return 0;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            edits.push_back({opcode, index});
            return 0;
        case audioMasterWantMidi:
            midiWanted = int32_t(value);
            return 0;
        case audioMasterUpdateDisplay:
            ++displayUpdates;
            return 1;
        case audioMasterSizeWindow:
            // index carries the width and value the height.
            windowSizes.push_back({index, int32_t(value)});
            return 1;
        case audioMasterGetSampleRate:
            // Truncated to a whole number: 44100.5 becomes 44100.
            return intptr_t(sampleRate);
        case audioMasterGetProductString:
            // At most 63 bytes are copied, with zero padding when the string is shorter; an empty
            // name answers 0.
            std::strncpy(static_cast<char*>(ptr), product.c_str(), 63);
            return product.empty() ? 0 : 1;
        case audioMasterGetVendorString:
            std::strncpy(static_cast<char*>(ptr), vendor.c_str(), 63);
            return vendor.empty() ? 0 : 1;
        case audioMasterCanDo:
            for (const std::string& yes : hostCanDo)
                if (ptr && yes == static_cast<const char*>(ptr))
                    return 1;
            return 0;
        case audioMasterVendorSpecific: {
            VendorCall call{index, value, {}};
            // The bytes are copied only when value is positive and ptr non-null; otherwise data
            // stays empty.
            if (ptr && value > 0)
                call.data.assign(static_cast<const uint8_t*>(ptr), static_cast<const uint8_t*>(ptr) + value);
            vendorCalls.push_back(std::move(call));
            return vendorAnswer;
        }
        default:
            (void)opt;
            return 0;
        }
    }
};
