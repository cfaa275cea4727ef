/*
 * Hosts one engine instance for VST3: the constructor builds the engine, the EngineOwner that
 * serialises every write to it, and a 10 ms timer on the user-interface thread. Each process call
 * starts a block through the owner, which applies pending changes; it then feeds the host's
 * transport, parameters and notes into the engine, renders, reports output parameters and MIDI,
 * and ends the block. A block the owner refuses becomes silence. State loads are prepared on the
 * calling thread and handed to change, so while active the audio thread applies them at its next
 * block.
 */
#include "Brakmor.h"

#include "EngineMaker.h"
#include "Identity.h"
#include "ProcessorStateStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Steinberg::Vst {

// engine is declared before timer and owner, so it is set by the time owner(*engine) binds to it;
// reordering the members would bind owner to an unset pointer.
Brakmor::Brakmor() : engine(makeEngine().release()), timer(nullptr), owner(*engine)
{
    setControllerClass(ControllerUID);
    timer = Timer::create(this, 10);
}

Brakmor::~Brakmor()
{
    // The timer is stopped before the engine is deleted, so no tick can run against a freed
    // engine.
    if (timer) {
        timer->stop();
        timer->release();
    }
    delete engine;
}

FUnknown* Brakmor::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new Brakmor);
}

tresult Brakmor::initialize(FUnknown* context)
{
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    // No audio input: one stereo output, one 16-channel event input and one event output.
    addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
    addEventInput(u"MIDI In", 16);
    addEventOutput(u"MIDI Out Brakmor", 16);
    return kResultOk;
}

tresult Brakmor::terminate()
{
    return AudioEffect::terminate();
}

uint32 Brakmor::getProcessContextRequirements()
{
    using R = IProcessContextRequirements;
    processContextRequirements |= R::kNeedSystemTime | R::kNeedContinousTimeSamples | R::kNeedProjectTimeMusic |
                                  R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedSamplesToNextClock |
                                  R::kNeedTempo | R::kNeedTimeSignature | R::kNeedChord | R::kNeedFrameRate |
                                  R::kNeedTransportState;
    return processContextRequirements;
}

tresult Brakmor::setActive(TBool state)
{
    try {
        if (state) {
            // Any announced block size, 0 or 100000 alike, becomes 1 to 8192, and render splits
            // longer blocks. prepared is set only after prepare returns, so a throw leaves
            // rendering off and reports kResultFalse.
            engine->prepare(processSetup.sampleRate, std::clamp(processSetup.maxSamplesPerBlock, 1, kMaxEngineBlock));
            prepared = true;
            owner.activate();
            return kResultOk;
        }
        owner.deactivate();
        engine->cancelRandomize();
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

// A refused state changes nothing; a save that could not write every byte says so.
tresult Brakmor::setState(IBStream* state)
{
    try {
        // An empty result means the stream was refused, and nothing changes.
        auto data = readComponentState(state);
        if (!data)
            return kResultFalse;
        // The state is prepared here, off the audio thread; the shared const copy makes the lambda
        // cheap to copy and keeps the state alive until the change has run.
        auto ready = std::make_shared<const PreparedState>(prepareState(std::move(*data), true));
        change([ready](BrakmorSynth& synth) { applyPreparedState(synth, *ready); });
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult Brakmor::getState(IBStream* state)
{
    try {
        return saveComponentState(readable(), state) ? kResultOk : kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
}

tresult Brakmor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

// Rates outside what any audio interface runs at are refused, and change nothing: the
// engine's buffers grow with the inverse of the rate.
tresult Brakmor::setupProcessing(ProcessSetup& setup)
{
    constexpr double kLowestRate = 8000.0;
    constexpr double kHighestRate = 768000.0;
    // Written as a negation so that NaN, which fails both comparisons, is refused too: 4000 is
    // refused and 44100 passes.
    if (!(setup.sampleRate >= kLowestRate && setup.sampleRate <= kHighestRate))
        return kResultFalse;
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult Brakmor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                    int32 numOuts)
{
    // Exactly one output bus and no inputs. Stereo goes to the base class, and any other
    // arrangement must have one channel; the bus is rebuilt as Mono Out only when its arrangement
    // differs, so a repeated mono call leaves it alone.
    if (numIns != 0 || numOuts != 1 || !outputs)
        return kResultFalse;
    const SpeakerArrangement arr = outputs[0];
    if (arr == SpeakerArr::kStereo)
        return AudioEffect::setBusArrangements(inputs, 0, outputs, 1);
    if (SpeakerArr::getChannelCount(arr) != 1)
        return kResultFalse;
    AudioBus* bus = getAudioOutput(0);
    if (!bus)
        return kResultFalse;
    if (bus->getArrangement() != arr) {
        removeAudioBusses();
        addAudioOutput(u"Mono Out", arr);
    }
    return kResultOk;
}

void Brakmor::writeSilence(ProcessData& data)
{
    if (data.numOutputs <= 0 || !data.outputs || data.numSamples <= 0 || data.symbolicSampleSize != kSample32)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        if (!bus.channelBuffers32 || bus.numChannels <= 0)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c) {
            if (bus.channelBuffers32[c])
                std::memset(bus.channelBuffers32[c], 0, sizeof(float) * size_t(data.numSamples));
        }
        // One bit per channel, so 2 channels give 0b11. From 64 channels on every bit is set,
        // because shifting a 64-bit 1 by 64 is undefined.
        bus.silenceFlags = bus.numChannels >= 64 ? ~uint64(0) : (uint64(1) << bus.numChannels) - 1;
    }
}

tresult Brakmor::process(ProcessData& data)
{
    // The user-interface thread's changes first, then the host's parameters and events.
    if (!owner.beginBlock()) {
        // A block the owner does not accept still gets silent buffers, and the call still
        // succeeds.
        writeSilence(data);
        return kResultOk;
    }
    if (data.processContext)
        readTransport(*data.processContext);
    if (data.inputParameterChanges)
        readParameterChanges(*data.inputParameterChanges);
    if (data.inputEvents)
        readEvents(*data.inputEvents);

    if (data.numOutputs > 0 && data.outputs) {
        AudioBusBuffers& bus = data.outputs[0];
        // Set every block, so the engine follows a bus switched between mono and stereo.
        engine->setOutputChannels(bus.numChannels);
        bus.silenceFlags = 0;
        if (data.symbolicSampleSize == kSample32)
            render(bus, data.numSamples);
        if (data.outputParameterChanges)
            writeOutputParameters(*data.outputParameterChanges);
        // Recorded for the timer thread, which reads it to recognise hosts that pass no output
        // parameter list.
        noOutputChanges = data.outputParameterChanges ? 0 : 1;
        // Called even with no output list, so the engine's MIDI queue is emptied every block.
        sendMidiOut(data.outputEvents);
    }
    owner.endBlock();
    return kResultOk;
}

void Brakmor::readTransport(const ProcessContext& context)
{
    TransportInfo& t = engine->hostTransport();
    const uint32 state = context.state;
    t.playing = (state & ProcessContext::kPlaying) != 0;
    t.transportSeen = true;
    t.cycleActive = (state & ProcessContext::kCycleActive) != 0;
    t.musicalPositionValid = (state & ProcessContext::kProjectTimeMusicValid) != 0;
    t.barPositionValid = (state & ProcessContext::kBarPositionValid) != 0;
    t.tempoValid = (state & ProcessContext::kTempoValid) != 0;

    // A tempo of 0 or NaN would divide by zero.
    double tempo = t.tempoValid ? context.tempo : 120.0;
    // An invalid, zero, negative or NaN tempo becomes 120.
    if (!(std::isfinite(tempo) && tempo > 0.0))
        tempo = 120.0;
    // The block is rendered at the set-up rate, and the host counts its sample positions in
    // the same samples: a context rate that differs describes nothing of this block.
    const double rate = engine->preparedRate();
    t.tempo = tempo;
    t.timeSigNumerator = context.timeSigNumerator;
    t.timeSigDenominator = context.timeSigDenominator;
    t.projectTime = context.projectTimeSamples;
    t.continuousTime = context.continousTimeSamples;
    t.systemTime = context.systemTime;
    t.barPosition = t.barPositionValid ? context.barPositionMusic : 0.0;
    t.musicalPosition = t.musicalPositionValid ? context.projectTimeMusic : 0.0;
    t.sampleRate = rate;
    // 48000 Hz at 120 bpm gives 24000 samples per beat.
    t.samplesPerBeat = rate * 60.0 / tempo;
    t.cycleStart = context.cycleStartMusic;
    t.cycleEnd = context.cycleEndMusic;
}

// Only the last point of each queue counts: every change takes effect at the block start.
void Brakmor::readParameterChanges(IParameterChanges& changes)
{
    const int32 count = changes.getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (!queue)
            continue;
        const ParamID id = queue->getParameterId();
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Queues without points, points that cannot be read and non-finite values are skipped, so
        // the parameter keeps its value.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value))
            continue;
        // A host's value is normalised; anything outside would reach the voice's tables.
        value = std::clamp(value, 0.0, 1.0);
        engine->setParameter(id, value);
        // Pitch bend is stored like any other parameter and is also applied to the engine's bend
        // at once.
        if (id == kPitchBend)
            engine->applyPitchBend(value);
    }
}

namespace {

// Maps 0..1 to 0..127 by truncation: 0.5 gives 63 (63.5 cut down), 1 or more gives 127, and zero,
// negative or NaN gives 0.
int32 midiVelocity(float velocity)
{
    if (!(velocity > 0.0f))
        return 0;
    return velocity >= 1.0f ? 127 : int32(velocity * 127.0f);
}

bool isMidiNote(int16 pitch)
{
    // VST3 pitches are int16 and may fall outside the MIDI range; notes outside it are dropped.
    return pitch >= 0 && pitch <= 127;
}

} // namespace

// The engine queues the notes for the MIDI In voice and its keyboard display itself.
void Brakmor::readEvents(IEventList& events)
{
    const int32 count = events.getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        // Events that cannot be fetched, and every type other than note on and note off, are
        // ignored.
        if (events.getEvent(i, e) != kResultOk)
            continue;
        if (e.type == Event::kNoteOnEvent && isMidiNote(e.noteOn.pitch))
            engine->noteOn(e.noteOn.pitch, midiVelocity(e.noteOn.velocity), e.sampleOffset);
        else if (e.type == Event::kNoteOffEvent && isMidiNote(e.noteOff.pitch))
            engine->noteOff(e.noteOff.pitch, midiVelocity(e.noteOff.velocity), e.sampleOffset);
    }
}

void Brakmor::render(AudioBusBuffers& bus, int32 numSamples)
{
    // Before the first activation the engine has no buffers, so nothing is rendered.
    if (!prepared || bus.numChannels <= 0 || !bus.channelBuffers32 || numSamples <= 0)
        return;
    float* left = bus.channelBuffers32[0];
    float* right = bus.numChannels > 1 ? bus.channelBuffers32[1] : nullptr;
    if (!left)
        return;
    // A block longer than the host announced is rendered in parts, the transport moving on
    // with each part as if the host had passed them one by one.
    const int32 part = std::max(engine->preparedBlock(), int32(1));
    TransportInfo& t = engine->hostTransport();
    for (int32 done = 0; done < numSamples; done += part) {
        const int32 n = std::min(part, numSamples - done);
        if (done > 0) {
            // The host's positions may be anything: they wrap as the engine's differences do.
            t.projectTime = int64(uint64(t.projectTime) + uint64(part));
            t.continuousTime = int64(uint64(t.continuousTime) + uint64(part));
            // The musical position moves by the part's length in beats, and only when a tempo gave
            // samplesPerBeat.
            if (t.samplesPerBeat > 0.0)
                t.musicalPosition += part / t.samplesPerBeat;
        }
        engine->processBlock(left + done, right ? right + done : nullptr, n);
    }
}

void Brakmor::writeOutputParameters(IParameterChanges& changes)
{
    // Each value goes out as one point at sample offset 0 of the block; a queue the host will not
    // add is skipped.
    auto send = [&changes](ParamID id, ParamValue value) {
        int32 index = 0;
        if (IParamValueQueue* queue = changes.addParameterData(id, index))
            queue->addPoint(0, value, index);
    };
    send(kHostPlaying, engine->hostPlaying() ? 1.0 : 0.0);
    send(kInternalPlaying, engine->internalClockPlaying() ? 1.0 : 0.0);
    // Tempo is scaled by 1/2000: 120 bpm goes out as 0.06.
    send(kHostTempo, engine->hostTempo() / 2000.0);
}

// The all-notes-off request, then the queued notes at the block's first sample. Without an
// output list the queue is emptied all the same: kept, it would burst out stale later.
void Brakmor::sendMidiOut(IEventList* events)
{
    // The fourth argument is not used. With no event list every message is dropped, yet the queue
    // is still flushed.
    engine->flushMidiOut([events](uint8_t status, int32_t note, int32_t velocity, int32_t) {
        if (!events)
            return;
        Event e{};
        const auto pitch = int16(note);
        const float v = float(velocity) / 127.0f;
        if (status == MidiOutEvent::kNoteOn) {
            e.type = Event::kNoteOnEvent;
            // Channel 0, no tuning or length, and the pitch reused as note id, so the matching
            // note off pairs with it.
            e.noteOn = {0, pitch, 0.0f, v, 0, note};
        } else if (status == MidiOutEvent::kNoteOff) {
            e.type = Event::kNoteOffEvent;
            e.noteOff = {0, pitch, v, note, 0.0f};
        } else {
            return;
        }
        events->addEvent(e);
    });
}

} // namespace Steinberg::Vst
