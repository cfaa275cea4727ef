/*
 * Tests AudioDevice on a FakePortAudio and a FakeAudioHost, both of which log every call they get.
 * The tests cover which devices are usable and how open chooses a named or default device along
 * with its rate and buffer size. They also cover what open stores under the host settings key, the
 * start, stop and close results, the error texts, and the stop-close-open-start path taken when
 * the device, rate or buffer size changes. The fixture adds three host APIs and five devices, and
 * makeDevice initializes a device and clears the logged calls and texts. Expectations read
 * pa.calls, host.calls, pa.stream and the registry.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AudioDevice.h"
#include "AudioFakes.h"
#include "HostSettingsKey.h"
#include "TempFolder.h"

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    AudioDeviceTest()
    {
        // APIs are added in this order. A device's second value picks one by position, so 1 is
        // JACK, and system is logged as Jack.
        pa.addApi(paALSA);
        pa.addApi(paJACK);
        pa.addApi(paASIO);
        // The third and fourth values are input and output channels (mic logs 2 in, 0 out), and
        // the list holds the rates the device accepts. The tests show the fifth value used when a
        // wanted rate is refused. The returned indexes run from 0 to 4 and appear in the
        // openStream calls.
        duplex = pa.addDevice({"hw:0 duplex", 0, 2, 2, 48000, {44100, 48000}});
        inputOnly = pa.addDevice({"mic", 0, 2, 0, 48000, {48000}});
        jack = pa.addDevice({"system", 1, 2, 2, 48000, {48000}});
        asio = pa.addDevice({"ASIO card", 2, 4, 0, 44100, {}});
        hdmi = pa.addDevice({"hdmi", 0, 0, 8, 44100, {44100, 48000, 96000}});
        // hdmi is the default output, so default opens land on it unless a test changes this.
        pa.defaultOutput = hdmi;
    }

    std::unique_ptr<AudioDevice> makeDevice()
    {
        auto d = std::make_unique<AudioDevice>(&host, pa);
        EXPECT_TRUE(d->initialize());
        // Drops initialization's own calls and log lines, so each test matches only its own.
        pa.calls.clear();
        texts.texts().clear();
        return d;
    }

    std::vector<std::string> deviceNames(const std::vector<const AudioDeviceEntry*>& list)
    {
        std::vector<std::string> out;
        for (const auto* e : list)
            out.push_back(e->name);
        return out;
    }

    // Keeps the settings writes inside the test.
    ScopedRegistry registry;
    DebugTexts texts;
    FakePortAudio pa;
    FakeAudioHost host;
    int duplex = 0, inputOnly = 0, jack = 0, asio = 0, hdmi = 0;
};

TEST_F(AudioDeviceTest, ConstructionValuesAndChoices)
{
    // Not initialized yet: these are the values before any open.
    AudioDevice d(&host, pa);
    EXPECT_EQ(d.getSampleRate(), 44100);
    EXPECT_EQ(d.getBufferSize(), 256);
    EXPECT_EQ(d.getDeviceIndex(), -1);
    EXPECT_EQ(d.getFirstChannel(), 0);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(d.getSampleRates(), (std::vector<int32_t>{22050, 44100, 48000, 96000}));
    EXPECT_EQ(d.getBufferSizes(), (std::vector<int32_t>{32, 48, 64, 128, 256, 384, 512, 1024, 2048, 4096}));
    EXPECT_EQ(d.getCurrentDeviceName(), "No audio device");
    EXPECT_EQ(d.getCurrentHostApiType(), 0);
}

TEST_F(AudioDeviceTest, EveryDeviceWithOutputsIsUsableDuplexOnesIncluded)
{
    AudioDevice d(&host, pa);
    ASSERT_TRUE(d.initialize());
    EXPECT_EQ(d.getHostApiTypes(), (std::vector<int32_t>{paALSA, paJACK, paASIO}));
    // mic has no outputs and is left out, while the duplex device is kept.
    EXPECT_EQ(deviceNames(d.getUsableDevices()),
              (std::vector<std::string>{"hw:0 duplex", "system", "ASIO card", "hdmi"}));
    EXPECT_EQ(deviceNames(d.getDevicesOfHostApi(paALSA)), (std::vector<std::string>{"hw:0 duplex", "hdmi"}));
    EXPECT_EQ(deviceNames(d.getDevicesOfHostApi(paJACK)), (std::vector<std::string>{"system"}));
    // WASAPI was never added, so it has no devices.
    EXPECT_TRUE(d.getDevicesOfHostApi(paWASAPI).empty());
    // Every device is logged, the unusable one too.
    EXPECT_TRUE(texts.has("index=1 API=ALSA name=mic max in ch = 2 max out ch=0 \n"));
    EXPECT_TRUE(texts.has("index=2 API=Jack name=system max in ch = 2 max out ch=2 \n"));
}

TEST_F(AudioDeviceTest, NoDeviceAtAll)
{
    FakePortAudio empty;
    empty.addApi(paALSA);
    AudioDevice d(&host, empty);
    EXPECT_TRUE(d.initialize());
    EXPECT_TRUE(d.getUsableDevices().empty());
    EXPECT_TRUE(texts.has("no audio device found"));
    // With no default output, the name falls back and the error is logged.
    EXPECT_EQ(d.getDefaultDeviceName(), "No output device");
    EXPECT_TRUE(texts.has("Error: No default output device"));
}

TEST_F(AudioDeviceTest, OpensTheDefaultDeviceWithoutAStoredName)
{
    auto d = makeDevice();
    // The default path ignores these values: as the calls below show, it checks 44100 and opens
    // with 256 frames.
    d->setSampleRate(96000);
    d->setBufferSize(2048);
    // The empty name picks the default stream. The 2 passed as first channel is not used on that
    // path, since the first channel reads back 0.
    ASSERT_TRUE(d->open("", 0, 2));
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isFormatSupported 44100", "openDefaultStream 0 2 44100 256"}));
    EXPECT_EQ(pa.stream->format, paFloat32 | paNonInterleaved);
    EXPECT_EQ(pa.stream->user, static_cast<void*>(static_cast<AudioDeviceHost*>(&host)));
    // On the default path the plug-in is suspended, then given block size and rate, and no resume
    // is recorded.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"suspend", "setBlockSize 256", "setSampleRate 44100", "timeInfo 44100"}));
    EXPECT_EQ(d->getSampleRate(), 44100);
    EXPECT_EQ(d->getBufferSize(), 256);
    EXPECT_EQ(d->getDeviceIndex(), hdmi);
    EXPECT_EQ(d->getFirstChannel(), 0);
    EXPECT_EQ(d->getCurrentDeviceName(), "hdmi");
    EXPECT_EQ(d->getDefaultDeviceName(), "hdmi");
    EXPECT_TRUE(d->isOpen());
    // Opening the default stores no device name.
    EXPECT_FALSE(HostSettingsKey::readString("audiooutputdevicename"));
}

// A JACK server at 48 kHz as the default device cannot run at 44.1 kHz.
TEST_F(AudioDeviceTest, TheDefaultDeviceOpensAtItsOwnRateWhenItCannotRunTheDefaultOne)
{
    pa.defaultOutput = jack;
    auto d = makeDevice();
    ASSERT_TRUE(d->open("", 0, 2));
    // The format check at 44100 fails for the 48 kHz JACK device, so the stream opens at that
    // device's own rate.
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isFormatSupported 44100", "openDefaultStream 0 2 48000 256"}));
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"suspend", "setBlockSize 256", "setSampleRate 48000", "timeInfo 48000"}));
    EXPECT_EQ(d->getSampleRate(), 48000);
}

TEST_F(AudioDeviceTest, ANameNoLongerListedFallsBackToTheDefaultAndKeepsTheStoredOne)
{
    {
        HostSettingsKey key;
        key.setString("audiooutputdevicename", "gone");
    }
    auto d = makeDevice();
    // gone is not listed, so the default stream opens.
    ASSERT_TRUE(d->open("gone", paALSA, 0));
    EXPECT_TRUE(pa.stream->isDefault);
    // The same name under another host API is not the device either.
    d->close();
    ASSERT_TRUE(d->open("system", paALSA, 0));
    EXPECT_TRUE(pa.stream->isDefault);
    // Fallback opens leave the stored name as it was.
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), "gone");
}

TEST_F(AudioDeviceTest, OpensANamedDeviceAndStoresIt)
{
    auto d = makeDevice();
    d->setSampleRate(48000);
    d->setBufferSize(512);
    ASSERT_TRUE(d->open("hw:0 duplex", paALSA, 3));
    // openStream 0 is the duplex device's index, and the format test runs at the rate set above.
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isFormatSupported 48000", "openStream 0 48000 512"}));
    EXPECT_EQ(pa.stream->channels, 2);
    EXPECT_EQ(pa.stream->format, 0x80000001u);
    EXPECT_DOUBLE_EQ(pa.stream->latency, 0.005);
    EXPECT_FALSE(pa.stream->hasAsio);
    // First channel 3 is kept, and it is stored below.
    EXPECT_EQ(d->getDeviceIndex(), duplex);
    EXPECT_EQ(d->getFirstChannel(), 3);
    // The plug-in ran at 44100: it is told the stream's rate.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"suspend", "timeInfo 48000", "setSampleRate 48000", "resume"}));
    // A successful named open stores the name, API type, first channel, rate and buffer size.
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), "hw:0 duplex");
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicetype"), uint32_t(paALSA));
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicenbchannel"), 3u);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicesamplerate"), 48000u);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 512u);

    // Same rate as the plug-in's: the plug-in is left alone.
    d->close();
    host.calls.clear();
    ASSERT_TRUE(d->open("hw:0 duplex", paALSA, 0));
    // The stream rate equals the plug-in's, so the plug-in is not even suspended.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(AudioDeviceTest, StoredNamesKeepTheirBytes)
{
    auto name = std::string("Carte son \xC3\xA9t\xC3\xA9");
    pa.addDevice({name, 0, 0, 2, 44100, {44100}});
    auto d = makeDevice();
    ASSERT_TRUE(d->open(name, paALSA, 0));
    // A name with non-ASCII bytes comes back from the registry byte for byte.
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), name);
}

TEST_F(AudioDeviceTest, AnUnsupportedRateOpensAtTheDeviceDefaultAndStoresIt)
{
    auto d = makeDevice();
    d->setSampleRate(96000);
    ASSERT_TRUE(d->open("hw:0 duplex", paALSA, 0));
    // 96000 is not in the duplex device's list, so its 48000 is used and stored.
    EXPECT_EQ(d->getSampleRate(), 48000);
    EXPECT_EQ(pa.stream->rate, 48000);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicesamplerate"), 48000u);
}

TEST_F(AudioDeviceTest, AsioPlaysOnTheChosenChannelPairWithoutAFormatTest)
{
    auto d = makeDevice();
    d->setSampleRate(96000);
    ASSERT_TRUE(d->open("ASIO card", paASIO, 0));
    // ASIO skips isFormatSupported: the device lists no rates, yet it opens at 96000 as device 3.
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"openStream 3 96000 256"}));
    ASSERT_TRUE(pa.stream->hasAsio);
    EXPECT_EQ(pa.stream->asio.hostApiType, paASIO);
    EXPECT_EQ(pa.stream->asio.version, 1u);
    EXPECT_EQ(pa.stream->asio.flags, kAsioUseChannelSelectors);
    // The selectors are the first channel and the next one: 0 gives 0 and 1, and 2 gives 2 and 3.
    EXPECT_EQ(pa.stream->selectors[0], 0);
    EXPECT_EQ(pa.stream->selectors[1], 1);
    d->close();
    ASSERT_TRUE(d->open("ASIO card", paASIO, 2));
    EXPECT_EQ(pa.stream->selectors[0], 2);
    EXPECT_EQ(pa.stream->selectors[1], 3);
}

TEST_F(AudioDeviceTest, StartStopCloseFollowTheStream)
{
    auto d = makeDevice();
    // With no stream, all three fail and make no PortAudio call.
    EXPECT_FALSE(d->start());
    EXPECT_FALSE(d->stop());
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(pa.calls.empty());

    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    // Stop before start fails, and so do a second start and a second stop.
    EXPECT_FALSE(d->stop());
    EXPECT_TRUE(d->start());
    EXPECT_TRUE(d->isStreamRunning());
    EXPECT_FALSE(d->start());
    EXPECT_TRUE(d->stop());
    EXPECT_FALSE(d->isStreamRunning());
    EXPECT_FALSE(d->stop());
    EXPECT_TRUE(d->start());
    EXPECT_TRUE(d->close());
    EXPECT_FALSE(d->isOpen());
    EXPECT_FALSE(d->isStreamRunning());
    // After close the device is back to having no stream.
    EXPECT_FALSE(d->close());
    EXPECT_FALSE(d->start());
}

TEST_F(AudioDeviceTest, AStreamThatEndedByItselfIsNoLongerRunningAndStartsAgain)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    ASSERT_TRUE(d->start());
    // The fake marks the stream as ended on its own, and the device no longer reports it running.
    pa.endStreamByItself();
    EXPECT_FALSE(d->isStreamRunning());
    pa.calls.clear();
    ASSERT_TRUE(d->start());
    // The ended stream is stopped before it is started again, since PortAudio starts only a stream
    // that is stopped.
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isStreamStopped", "stopStream", "startStream"}));
    EXPECT_TRUE(d->isStreamRunning());

    // Ended again, then stopped: the stop goes through and a start works.
    pa.endStreamByItself();
    // A stop on an ended stream still goes through and returns true.
    EXPECT_TRUE(d->stop());
    EXPECT_TRUE(d->start());

    // Stopped behind our back: a stop has nothing to do, a start works.
    pa.stopStream(pa.stream.get());
    EXPECT_FALSE(d->isStreamRunning());
    // A stream already stopped makes stop return false.
    EXPECT_FALSE(d->stop());
    EXPECT_TRUE(d->start());
    EXPECT_TRUE(d->isStreamRunning());
}

TEST_F(AudioDeviceTest, EveryFailureIsReportedWithPortAudiosText)
{
    struct Case {
        const char* call;
        PaError error;
        std::function<bool(AudioDevice&)> action;
        std::string text;
    };
    const std::string invalidDevice = Pa_GetErrorText(paInvalidDevice);
    // Each case makes one call fail and checks that the action fails and logs PortAudio's text for
    // the code; a failing isStreamStopped shows up as a stop error.
    const std::vector<Case> cases = {
        {"openStream", paInvalidDevice, [](AudioDevice& d) { return d.open("hdmi", paALSA, 0); },
         "Portaudio open error : " + invalidDevice + "\n"},
        {"openDefaultStream", paInvalidDevice, [](AudioDevice& d) { return d.open("", 0, 0); },
         "Portaudio open default error : " + invalidDevice},
        {"startStream", paInvalidDevice, [](AudioDevice& d) { return d.open("hdmi", paALSA, 0) && d.start(); },
         "Portaudio start stream error : " + invalidDevice + "\n"},
        {"isStreamStopped", paInvalidDevice,
         [](AudioDevice& d) { return d.open("hdmi", paALSA, 0) && d.start() && d.stop(); },
         "Portaudio stop stream error : " + invalidDevice + "\n"},
        {"stopStream", paInvalidDevice,
         [](AudioDevice& d) { return d.open("hdmi", paALSA, 0) && d.start() && d.stop(); },
         "Portaudio stop stream error : " + invalidDevice},
        {"closeStream", paInvalidDevice, [](AudioDevice& d) { return d.open("hdmi", paALSA, 0) && d.close(); },
         "Portaudio Close stream error : " + invalidDevice + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // failures maps a call name to the code that call returns.
        pa.failures = {{c.call, c.error}};
        // Drops the previous case's stream, so each case starts with none.
        pa.stream.reset();
        auto d = std::make_unique<AudioDevice>(&host, pa);
        ASSERT_TRUE(d->initialize());
        // Clears the texts from initialize, so the check sees only this case's text.
        texts.texts().clear();
        EXPECT_FALSE(c.action(*d));
        EXPECT_TRUE(texts.has(c.text));
        pa.failures.clear();
    }
}

TEST_F(AudioDeviceTest, InitializeAndTerminateFailures)
{
    // A failing initialize returns false and logs its error.
    pa.failures = {{"initialize", paInsufficientMemory}};
    {
        AudioDevice d(&host, pa);
        EXPECT_FALSE(d.initialize());
        EXPECT_TRUE(
            texts.has(std::string("Portaudio Initialize error : ") + Pa_GetErrorText(paInsufficientMemory) + "\n"));
    }
    pa.failures = {{"terminate", paNotInitialized}};
    {
        AudioDevice d(&host, pa);
        EXPECT_TRUE(d.initialize());
    }
    // Checked after the scope ends, because the terminate error is logged when the device is
    // destroyed.
    EXPECT_TRUE(texts.has(std::string("Portaudio terminate error : ") + Pa_GetErrorText(paNotInitialized) + "\n"));
}

TEST_F(AudioDeviceTest, SelectDeviceGoesStopCloseOpenStart)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    ASSERT_TRUE(d->start());
    pa.calls.clear();
    host.calls.clear();
    // Selecting the device already open returns false and calls nothing.
    EXPECT_FALSE(d->selectDevice("hdmi", paALSA, 0));
    EXPECT_TRUE(pa.calls.empty());

    EXPECT_TRUE(d->selectDevice("system", paJACK, 0));
    // From a running stream the order is stop, close, a format test, then an open of device 2 at
    // 48000 (the JACK device refuses 44100), and a start.
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isStreamStopped", "stopStream", "closeStream",
                                                  "isFormatSupported 44100", "openStream 2 48000 256", "startStream"}));
    // The plug-in hears only of the rate the new device forces.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"suspend", "timeInfo 48000", "setSampleRate 48000", "resume"}));
    EXPECT_EQ(d->getCurrentDeviceName(), "system");
    EXPECT_EQ(d->getCurrentHostApiType(), paJACK);
    EXPECT_EQ(d->getSampleRate(), 48000);
    EXPECT_TRUE(d->isStreamRunning());
}

TEST_F(AudioDeviceTest, ChangeSampleRateReopensAndTellsThePlugin)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    ASSERT_TRUE(d->start());
    pa.calls.clear();
    host.calls.clear();
    // Asking for the current rate does nothing and returns false.
    EXPECT_FALSE(d->changeSampleRate(44100));
    EXPECT_TRUE(pa.calls.empty());

    EXPECT_TRUE(d->changeSampleRate(96000));
    EXPECT_EQ(pa.calls, (std::vector<std::string>{"isStreamStopped", "stopStream", "closeStream",
                                                  "isFormatSupported 96000", "openStream 4 96000 256", "startStream"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"suspend", "suspend", "timeInfo 96000", "setSampleRate 96000",
                                                    "resume", "timeInfo 96000", "setSampleRate 96000", "resume"}));
    // The new rate is stored.
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicesamplerate"), 96000u);

    // A rate the device cannot do: its default, which the page reads back.
    EXPECT_TRUE(d->changeSampleRate(22050));
    EXPECT_EQ(d->getSampleRate(), 44100);
    EXPECT_TRUE(d->isStreamRunning());
}

TEST_F(AudioDeviceTest, ChangeBufferSizeReopensAndTellsThePlugin)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    ASSERT_TRUE(d->start());
    host.calls.clear();
    // The same size returns false and tells the plug-in nothing.
    EXPECT_FALSE(d->changeBufferSize(256));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(d->changeBufferSize(1024));
    EXPECT_EQ(pa.stream->frames, 1024u);
    // A buffer change tells the plug-in only the block size, not the rate.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"suspend", "setBlockSize 1024", "resume"}));
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 1024u);
    EXPECT_TRUE(d->isStreamRunning());
}

TEST_F(AudioDeviceTest, AChangeThatFailsToOpenLeavesThePluginSuspendedAndNoStream)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    ASSERT_TRUE(d->start());
    host.calls.clear();
    pa.failures = {{"openStream", paDeviceUnavailable}};
    // The reopen fails, so the plug-in stays suspended and the device keeps no stream.
    EXPECT_FALSE(d->changeBufferSize(64));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"suspend"}));
    EXPECT_FALSE(d->isOpen());
    EXPECT_FALSE(d->isStreamRunning());
    EXPECT_EQ(pa.stream, nullptr);

    // A later change that works brings it back.
    pa.failures.clear();
    // Even with no stream, a change opens the device again and resumes the plug-in.
    EXPECT_TRUE(d->changeBufferSize(128));
    EXPECT_TRUE(d->isStreamRunning());
    EXPECT_EQ(host.calls.back(), "resume");
}

TEST_F(AudioDeviceTest, TheCallbackClearsThenRendersInPlaceWhileTheHostRuns)
{
    auto d = makeDevice();
    ASSERT_TRUE(d->open("hdmi", paALSA, 0));
    std::vector<float> left, right;
    host.calls.clear();
    // While the host runs, the callback sends MIDI and renders in place; the fake host fills 0.25
    // on the left and 0.5 on the right.
    EXPECT_EQ(pa.render(left, right, 64), paContinue);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"midi", "render in place 64"}));
    EXPECT_EQ(left, std::vector<float>(64, 0.25f));
    EXPECT_EQ(right, std::vector<float>(64, 0.5f));

    host.running = false;
    host.calls.clear();
    // With the host not running, the buffers are zeroed and the host is not called.
    EXPECT_EQ(pa.render(left, right, 32), paContinue);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(left, std::vector<float>(32, 0.0f));
    EXPECT_EQ(right, std::vector<float>(32, 0.0f));

    host.running = true;
    host.plugin = false;
    // With the host running but no plug-in, the output is zero too.
    EXPECT_EQ(pa.render(left, right, 32), paContinue);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(left, std::vector<float>(32, 0.0f));
}

} // namespace
