// The HOST SETTINGS page on the headless frame, driving the host's audio device and MIDI
// ports over fake PortAudio and fake MIDI ports, with injected clicks.
#include "AudioFakes.h"
#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CCheckBox.h"
#include "CTextLabel.h"
#include "DropDown2.h"
#include "HeadlessFixture.h"
#include "HostSettingsKey.h"
#include "HostSettingsTabs.h"
#include "HostSettingsView.h"
#include "MidiFakes.h"
#include "StandaloneHost.h"
#include "TempFolder.h"
#include "TextViews.h"
#include "ToggleSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace brakmor::test;
using namespace VSTGUI;

namespace {

// Host API numbers under short names; they are the values stored under "audiooutputdevicetype" and
// returned by getCurrentHostApiType.
constexpr int kAlsa = paALSA;
constexpr int kJack = paJACK;

// Keyboard hook whose install always succeeds. Both calls only record the state that the capture
// tests read.
class FakeKeyboardHook : public KeyboardHook {
public:
    bool install() override { return installed = true; }
    void remove() override { installed = false; }
    bool installed = false;
};

// Default port names. Port 0 of each list is the one opened first, and
// HostSettingsWithoutPortsTest empties both lists.
struct Devices {
    std::vector<std::string> midiInputs = {"Keystation", "Launchpad"};
    std::vector<std::string> midiOutputs = {"Synth Out", "Drum Out"};
};

class HostSettingsPageTest : public HeadlessTest {
protected:
    void SetUp() override { SetUp(Devices{}); }
    // Order matters. The fake PortAudio gets its two host APIs and four devices, the audio device
    // is opened and started, and MIDI is set up, all before the page is built. The page therefore
    // starts by showing devices already in use.
    void SetUp(const Devices& d)
    {
        HeadlessTest::SetUp();
        frame->setBackgroundColor(CColor(44, 44, 48, 255));
        pa.addApi(paALSA);
        pa.addApi(paJACK);
        pa.addDevice({"hw:Speakers", 0, 0, 2, 48000, {44100, 48000}});
        pa.addDevice({"hw:Headset", 0, 2, 2, 48000, {44100, 48000}});
        pa.addDevice({"hw:USB DAC", 0, 0, 2, 44100, {44100, 48000, 96000}});
        pa.addDevice({"system", 1, 0, 2, 48000, {48000}});
        // Leaves device 0 as the fake's default output.
        pa.defaultOutput = 0;
        ports->inputs = d.midiInputs;
        ports->outputs = d.midiOutputs;

        // The audio device is opened on "hw:USB DAC" under ALSA with a 512-frame buffer. That is
        // why the page is expected to show that device, 44100 and 512 at first.
        auto audio = std::make_unique<AudioDevice>(&host, pa);
        audio->setBufferSize(512);
        // ASSERT inside SetUp stops the fixture early, so no test runs against a half-built host.
        ASSERT_TRUE(audio->initialize());
        ASSERT_TRUE(audio->open("hw:USB DAC", kAlsa, 0));
        ASSERT_TRUE(audio->start());
        auto midi = std::make_unique<MidiIn>(&host, std::make_unique<FakeMidiBackend>(ports));
        // The input port opens and starts only when there are inputs; with none, getOpenInPort
        // stays -1.
        if (!d.midiInputs.empty() && midi->open(0))
            midi->start(0);
        host.useDevices(std::move(audio), std::move(midi));
        // The host uses the fake hook, so capture tests can see install and remove.
        host.setKeyboardHook(&keyboard);

        // The frame takes the page; the fixture keeps only a raw pointer for access.
        page = new HostSettingsView(CRect(0, 0, 910, 610), &host);
        frame->addView(page);
        // Clears the calls recorded while setting up, so streamOpens counts only what a test's
        // clicks cause.
        pa.calls.clear();
    }

    AudioDevice& audio() { return *host.getAudioDevice(); }
    MidiIn& midi() { return *host.getMidiIn(); }

    // Opens the list with a click on its box, then clicks the entry with that label.
    void choose(DropDown2* list, const std::string& label)
    {
        const CRect box = list->getViewSize();
        window->click(box.getCenter());
        ASSERT_TRUE(list->isOpen());
        for (int32_t i = 0; i < list->getCount(); ++i) {
            if (list->getEntry(i)->label == label) {
                // Entry rows are expected one box height apart, starting below the box. Row i's
                // middle is at top + height × (i + 1.5): with a 20-pixel box, entry 0 is clicked
                // 30 pixels below the top and entry 1 at 50.
                window->click(CPoint(box.left + 20, box.top + box.getHeight() * (i + 1.5)));
                ASSERT_FALSE(list->isOpen());
                return;
            }
        }
        // Reached only when no entry has that label.
        FAIL() << "no entry " << label;
    }
    std::vector<std::string> labels(DropDown2* list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->getCount(); ++i)
            out.push_back(list->getEntry(i)->label);
        return out;
    }
    std::string shown(DropDown2* list)
    {
        const auto e = list->getSelectedEntry();
        // "(none)" stands for no selection, so results compare as plain strings.
        return e ? e->label : "(none)";
    }
    void clickBox(CCheckBox* box) { window->click(box->getBoxRect().getCenter()); }
    int streamOpens() const
    {
        // Counts the recorded fake PortAudio calls whose name starts with "open"; rfind at
        // position 0 is a prefix test.
        return int(std::count_if(pa.calls.begin(), pa.calls.end(),
                                 [](const std::string& c) { return c.rfind("open", 0) == 0; }));
    }

    ScopedRegistry registry;
    FakePortAudio pa;
    std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
    // Members are destroyed in reverse order, so host goes before ports and pa, which its devices
    // were built on.
    StandaloneHost host{nullptr};
    // Declared after host, so this hook is destroyed before the host; capture must already be off
    // by then.
    FakeKeyboardHook keyboard;
    HostSettingsView* page = nullptr;
};

TEST_F(HostSettingsPageTest, ShowsTheDevicesInUseAndWritesScreenshots)
{
    EXPECT_EQ(labels(page->getDeviceTypeList()), (std::vector<std::string>{"ALSA", "Jack"}));
    EXPECT_EQ(shown(page->getDeviceTypeList()), "ALSA");
    EXPECT_EQ(labels(page->getOutputDeviceList()),
              (std::vector<std::string>{"hw:Speakers", "hw:Headset", "hw:USB DAC"}));
    EXPECT_EQ(shown(page->getOutputDeviceList()), "hw:USB DAC");
    // The rate list holds 22050 although no fake device lists it.
    EXPECT_EQ(labels(page->getSampleRateList()), (std::vector<std::string>{"22050", "44100", "48000", "96000"}));
    EXPECT_EQ(shown(page->getSampleRateList()), "44100");
    EXPECT_EQ(labels(page->getBufferSizeList()),
              (std::vector<std::string>{"32", "48", "64", "128", "256", "384", "512", "1024", "2048", "4096"}));
    EXPECT_EQ(shown(page->getBufferSizeList()), "512");
    EXPECT_EQ(shown(page->getMidiInList()), "Keystation");
    EXPECT_EQ(shown(page->getMidiOutList()), "Synth Out");
    EXPECT_FALSE(page->getMidiOutBox()->isChecked());
    EXPECT_TRUE(page->getMidiInBox()->isChecked());
    // With an input port open, the MIDI input box is checked but greyed out at half alpha and
    // takes no mouse.
    EXPECT_FALSE(page->getMidiInBox()->getMouseEnabled());
    EXPECT_FLOAT_EQ(page->getMidiInBox()->getAlphaValue(), 0.5f);
    EXPECT_FALSE(page->getCaptureBox()->isChecked());
    EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-page.png")));

    // The greyed MIDI input box takes no clicks.
    clickBox(page->getMidiInBox());
    EXPECT_TRUE(page->getMidiInBox()->isChecked());

    // An open list lies over the lists below it: its second row covers the rate list's box.
    const CPoint inRateBox(330, 192);
    // Before any list opens, this point inside the rate list's box is black.
    EXPECT_EQ(window->getPixel(int(inRateBox.x), int(inRateBox.y)), CColor(0, 0, 0, 255));
    window->click(page->getOutputDeviceList()->getViewSize().getCenter());
    ASSERT_TRUE(page->getOutputDeviceList()->isOpen());
    EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-page-open-list.png")));
    const CColor row = window->getPixel(int(inRateBox.x), int(inRateBox.y));
    // Once the output device list is open, its second row covers that point and draws it with more
    // blue than red.
    EXPECT_GT(row.blue, 40);
    EXPECT_GT(row.blue, row.red);
}

// At every view size each label, check box and list entry of the page keeps the spaces
// between its words; below 100 %, where the boxes' edges fall between pixels, no box cuts its
// text.
TEST_F(HostSettingsPageTest, EveryTextKeepsItsSpacesAndItsBoxAtEveryViewSize)
{
    // The zoom levels include one below 100 %, where the extra cut-text check applies.
    for (double zoom : {0.8, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        frame->setZoom(zoom);
        std::vector<std::string> seen;
        forEachText(page, [&](const TextView& t) {
            seen.push_back(t.text);
            // Each gap between words must keep at least two pixels.
            for (int gap : wordGaps(t.view, t.text, t.font, zoom, t.setColour))
                EXPECT_GE(gap, 2) << '"' << t.text << '"';
            if (zoom < 1.0) {
                // Less than half a pixel of any text may be cut by its box.
                EXPECT_LT(cutText(t.view, zoom, t.setColour), 0.5) << '"' << t.text << '"';
            }
        });
        // These texts must be among those found, so the walk is known to have reached labels, list
        // entries and check boxes.
        for (const char* text : {"AUDIO DEVICE TYPE", "hw:USB DAC", "CAPTURE KEYBOARD", "Synth Out"})
            EXPECT_NE(std::find(seen.begin(), seen.end(), text), seen.end()) << text;
        if (zoom < 1.0) {
            window->render();
            EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-page-75.png")));
        }
    }
}

TEST_F(HostSettingsPageTest, AudioChoicesDriveTheDeviceAndAreStored)
{
    // Another device of the same host API, at the rate shown.
    choose(page->getOutputDeviceList(), "hw:Speakers");
    ASSERT_TRUE(pa.stream);
    EXPECT_EQ(pa.stream->device, 0);
    EXPECT_EQ(pa.stream->rate, 44100);
    EXPECT_TRUE(audio().isStreamRunning());
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), "hw:Speakers");
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicetype"), uint32_t(kAlsa));
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicenbchannel"), 0u);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicesamplerate"), 44100u);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 512u);

    // A rate the device does not take: it opens at its own, and the list says so.
    choose(page->getSampleRateList(), "96000");
    // hw:Speakers does not take 96000, so the stream opens at 48000, and both the list and the
    // stored rate follow the rate used.
    EXPECT_EQ(pa.stream->rate, 48000);
    EXPECT_EQ(shown(page->getSampleRateList()), "48000");
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicesamplerate"), 48000u);

    choose(page->getBufferSizeList(), "128");
    EXPECT_EQ(pa.stream->frames, 128u);
    EXPECT_EQ(shown(page->getBufferSizeList()), "128");
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 128u);

    // The host API whose first device is the one in use: nothing reopens.
    pa.calls.clear();
    // ALSA is already the host API in use, so choosing it opens no stream.
    choose(page->getDeviceTypeList(), "ALSA");
    EXPECT_EQ(streamOpens(), 0);

    // Another host API: its devices fill the list and its first one plays, at a rate it takes.
    choose(page->getDeviceTypeList(), "Jack");
    EXPECT_EQ(labels(page->getOutputDeviceList()), std::vector<std::string>{"system"});
    // Jack's only device, "system", is device 3. It takes only 48000, which the rate list then
    // shows.
    EXPECT_EQ(pa.stream->device, 3);
    EXPECT_EQ(audio().getCurrentHostApiType(), kJack);
    EXPECT_EQ(shown(page->getSampleRateList()), "48000");
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), "system");
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicetype"), uint32_t(kJack));
    EXPECT_TRUE(audio().isStreamRunning());
}

TEST_F(HostSettingsPageTest, AFailedChangeLeavesTheChoiceShown)
{
    // Every openStream now fails with paDeviceUnavailable.
    pa.failures["openStream"] = paDeviceUnavailable;
    choose(page->getOutputDeviceList(), "hw:Speakers");
    EXPECT_FALSE(audio().isStreamRunning());
    // The failed device stays shown in the list while the stream is stopped, and the rate list
    // keeps 44100.
    EXPECT_EQ(shown(page->getOutputDeviceList()), "hw:Speakers");
    EXPECT_EQ(shown(page->getSampleRateList()), "44100");
}

TEST_F(HostSettingsPageTest, MidiInputSwitchesPortsAndIsStored)
{
    choose(page->getMidiInList(), "Launchpad");
    EXPECT_EQ(midi().getOpenInPort(), 1);
    // Switching inputs closes port 0 and opens port 1.
    EXPECT_FALSE(ports->openInputs.at(0).open);
    EXPECT_TRUE(ports->openInputs.at(1).open);
    EXPECT_EQ(HostSettingsKey::readString("midiindevicename"), "Launchpad");
    // The port is started: its notes reach the host.
    ports->play(1, {0x90, 60, 100});
    host.fillVstEvents();
    // The expected two events are the controller 126 left by closing port 0, then the note.
    EXPECT_EQ(host.vstEvents()->numEvents, 2); // the closed port's controller 126, then the note
}

TEST_F(HostSettingsPageTest, MidiOutputOpensOnlyWhileItsBoxIsChecked)
{
    choose(page->getMidiOutList(), "Drum Out");
    // Choosing an output while its box is unchecked opens no port and stores no name.
    EXPECT_EQ(midi().getOpenOutPort(), -1);
    EXPECT_FALSE(HostSettingsKey::readString("midioutdevicename"));

    clickBox(page->getMidiOutBox());
    EXPECT_TRUE(page->getMidiOutBox()->isChecked());
    // Checking the box opens the chosen output and only then stores its name.
    EXPECT_EQ(midi().getOpenOutPort(), 1);
    EXPECT_EQ(HostSettingsKey::readString("midioutdevicename"), "Drum Out");

    choose(page->getMidiOutList(), "Synth Out");
    EXPECT_EQ(midi().getOpenOutPort(), 0);
    // Switching outputs while checked closes the previous port.
    EXPECT_FALSE(ports->openOutputs.at(1));

    clickBox(page->getMidiOutBox());
    EXPECT_FALSE(page->getMidiOutBox()->isChecked());
    EXPECT_EQ(midi().getOpenOutPort(), -1);
    EXPECT_FALSE(ports->openOutputs.at(0));
}

TEST_F(HostSettingsPageTest, CaptureKeyboardPlaysComputerKeysAndReleasesThemWhenOff)
{
    clickBox(page->getCaptureBox());
    EXPECT_TRUE(keyboard.installed);
    EXPECT_TRUE(host.isKeyboardCaptureOn());
    // Empties what the port opening queued, so the count below sees only the key's events.
    host.fillVstEvents(); // what the port opening queued
    // Key 'A' plays note 60. Turning capture off must queue its release, so events[1] is a
    // note-off (0x80) for 60 after the note-on.
    host.onComputerKey(0, 'A');
    clickBox(page->getCaptureBox());
    EXPECT_FALSE(keyboard.installed);
    host.fillVstEvents();
    ASSERT_EQ(host.vstEvents()->numEvents, 2);
    const auto* off = reinterpret_cast<const VstMidiEvent*>(host.vstEvents()->events[1]);
    EXPECT_EQ(uint8_t(off->midiData[0]), 0x80);
    EXPECT_EQ(uint8_t(off->midiData[1]), 60);
}

TEST_F(HostSettingsPageTest, TheCaptureBoxShowsCaptureTurnedOnElsewhereAndItsFirstClickTurnsItOff)
{
    // Capture turned on outside the page shows in the box, and the box's first click turns it off.
    host.setKeyboardCapture(true); // as the command line does
    ASSERT_TRUE(keyboard.installed);
    clickBox(page->getCaptureBox());
    EXPECT_FALSE(host.isKeyboardCaptureOn());
    EXPECT_FALSE(keyboard.installed);
    EXPECT_FALSE(page->getCaptureBox()->isChecked());
    clickBox(page->getCaptureBox());
    EXPECT_TRUE(host.isKeyboardCaptureOn());
    EXPECT_TRUE(page->getCaptureBox()->isChecked());
    // The fake hook is destroyed before the host, so capture is switched off here while the hook
    // still exists.
    host.setKeyboardCapture(false); // the fake hook goes before the host
}

TEST_F(HostSettingsPageTest, TheCaptureBoxStaysUncheckedWhenTheKeyboardCannotBeCaptured)
{
    // With no hook, capture cannot start, and the box must not claim otherwise.
    host.setKeyboardHook(nullptr);
    clickBox(page->getCaptureBox());
    EXPECT_FALSE(host.isKeyboardCaptureOn());
    EXPECT_FALSE(page->getCaptureBox()->isChecked());
}

TEST_F(HostSettingsPageTest, AClickOutsideAnOpenListClosesItWithoutAChoice)
{
    DropDown2* rates = page->getSampleRateList();
    window->click(rates->getViewSize().getCenter());
    ASSERT_TRUE(rates->isOpen());
    // A point outside every list, so this click chooses nothing and opens no stream.
    window->click(CPoint(700, 520));
    EXPECT_FALSE(rates->isOpen());
    EXPECT_EQ(shown(rates), "44100");
    EXPECT_EQ(streamOpens(), 0);

    // A click on another list closes the open one and opens that one.
    window->click(rates->getViewSize().getCenter());
    // One click on another list both closes the open one and opens the clicked one.
    window->click(page->getMidiOutList()->getViewSize().getCenter());
    EXPECT_FALSE(rates->isOpen());
    EXPECT_TRUE(page->getMidiOutList()->isOpen());
}

class HostSettingsWithoutPortsTest : public HostSettingsPageTest {
protected:
    // Same setup with both MIDI port lists empty.
    void SetUp() override
    {
        Devices none;
        none.midiInputs.clear();
        none.midiOutputs.clear();
        HostSettingsPageTest::SetUp(none);
    }
};

TEST_F(HostSettingsWithoutPortsTest, EmptyPortListsShowTheirPlaceholderAndChooseNothing)
{
    EXPECT_EQ(page->getMidiInList()->getCount(), 0);
    EXPECT_FALSE(page->getMidiInList()->getSelectedEntry());
    // Two clicks on an empty list, then the output box, must open no port.
    window->click(page->getMidiInList()->getViewSize().getCenter());
    window->click(page->getMidiInList()->getViewSize().getCenter());
    clickBox(page->getMidiOutBox());
    EXPECT_EQ(midi().getOpenInPort(), -1);
    EXPECT_EQ(midi().getOpenOutPort(), -1);
    EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-page-no-midi.png")));
}

class HostSettingsWithoutHostTest : public HeadlessTest {};

TEST_F(HostSettingsWithoutHostTest, APageWithoutAHostShowsEmptyListsAndIgnoresEveryControl)
{
    // A page with no host.
    auto* page = new HostSettingsView(CRect(0, 0, 910, 610), nullptr);
    frame->addView(page);
    for (DropDown2* list : {page->getDeviceTypeList(), page->getOutputDeviceList(), page->getSampleRateList(),
                            page->getBufferSizeList(), page->getMidiInList(), page->getMidiOutList()}) {
        EXPECT_EQ(list->getCount(), 0);
        window->click(list->getViewSize().getCenter());
        // Each list is clicked twice, open and close, and none may fail with no host.
        window->click(list->getViewSize().getCenter());
    }
    window->click(page->getMidiOutBox()->getBoxRect().getCenter());
    window->click(page->getCaptureBox()->getBoxRect().getCenter());
    // The test expects the capture box to read checked after its click, even with no host.
    EXPECT_TRUE(page->getCaptureBox()->isChecked());
}

// The tabs over a settings page that holds one view of its own.
class SettingsTabsTest : public HostSettingsPageTest {
protected:
    void SetUp() override
    {
        HostSettingsPageTest::SetUp();
        // The page built by the base fixture is removed. The tabs below add their own host page
        // into a settings container that already holds one view.
        frame->removeView(page);
        settings = new CViewContainer(CRect(0, 0, 910, 610));
        synthPart = new CView(CRect(100, 100, 200, 200));
        settings->addView(synthPart);
        frame->addView(settings);
        HostPageButtons buttons;
        buttons.onQuit = [this] { ++quits; };
        buttons.onHelp = [this] { ++helps; };
        // The returned host page starts hidden, and the quit and help buttons only bump counters.
        hostPage = addHostSettingsTabs(editor, *settings, CRect(0, 0, 910, 610), &host, buttons);
        // The tabs are expected at index 1, just after synthPart; dynamic_cast gives nullptr
        // otherwise, which the tests assert against.
        synthTabs = dynamic_cast<ToggleSelector*>(settings->getView(1));
    }

    // The brightest grey channel in an area of the 100 % view.
    int brightestIn(const CRect& r, double zoom)
    {
        window->render();
        int best = 0;
        for (int y = int(r.top * zoom); y < int(r.bottom * zoom); ++y)
            for (int x = int(r.left * zoom); x < int(r.right * zoom); ++x)
                best = std::max(best, int(window->getPixel(x, y).red));
        return best;
    }

    BrakmorEditor editor;
    CViewContainer* settings = nullptr;
    CView* synthPart = nullptr;
    HostSettingsView* hostPage = nullptr;
    ToggleSelector* synthTabs = nullptr;
    int quits = 0;
    int helps = 0;
};

TEST_F(SettingsTabsTest, EitherHalfOfTheTabsSwapsTheTwoPages)
{
    ASSERT_NE(synthTabs, nullptr);
    EXPECT_FALSE(hostPage->isVisible());
    EXPECT_TRUE(synthPart->isVisible());

    // A click on the active half at (300, 25) shows the host page and hides both the synth view
    // and the tabs.
    window->click(CPoint(300, 25)); // the active half
    EXPECT_TRUE(hostPage->isVisible());
    EXPECT_FALSE(synthPart->isVisible());
    EXPECT_FALSE(synthTabs->isVisible());
    EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-tab.png")));

    // The other half at (600, 25) brings back the synth view and the tabs.
    window->click(CPoint(600, 25));
    EXPECT_FALSE(hostPage->isVisible());
    EXPECT_TRUE(synthPart->isVisible());
    EXPECT_TRUE(synthTabs->isVisible());

    window->click(CPoint(600, 25));
    EXPECT_TRUE(hostPage->isVisible());
    // After returning to the host page, the clicks at (876, 16) and (16, 16) must each fire one
    // button callback.
    window->click(CPoint(876, 16));
    window->click(CPoint(16, 16));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(helps, 1);
}

TEST_F(SettingsTabsTest, TheHostPageShowsTheCaptureInForceWhenItOpens)
{
    host.setKeyboardCapture(true);
    // Capture is turned on before the host page is shown, and the box must show it once the page
    // opens.
    window->click(CPoint(300, 25));
    ASSERT_TRUE(hostPage->isVisible());
    EXPECT_TRUE(hostPage->getCaptureBox()->isChecked());
    window->render();
    EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-capture-on.png")));

    window->click(CPoint(600, 25));
    host.setKeyboardCapture(false);
    // Capture is turned off while the page is hidden, and the box must follow when the page is
    // shown again.
    window->click(CPoint(600, 25));
    EXPECT_FALSE(hostPage->getCaptureBox()->isChecked());
}

TEST_F(SettingsTabsTest, ThePointerOverTheInactiveTabLightsBothCaptionsAtAnyZoom)
{
    ASSERT_NE(synthTabs, nullptr);
    for (double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        frame->setZoom(zoom);
        // Pointer positions are given in zoomed pixels.
        window->mouseMoved(CPoint(300 * zoom, 25 * zoom));
        EXPECT_FALSE(synthTabs->isHovered()) << "over the active tab";
        window->mouseMoved(CPoint(600 * zoom, 25 * zoom));
        EXPECT_TRUE(synthTabs->isHovered());
        // The inactive caption is drawn in the active colour.
        EXPECT_EQ(brightestIn(CRect(455, 12, 705, 34), zoom), 240);
        if (zoom == 1.0) {
            EXPECT_TRUE(window->writePNG(testOutputPath("host-settings-tabs-hover.png")));
        }
        window->mouseMoved(CPoint(600 * zoom, 300 * zoom));
        EXPECT_FALSE(synthTabs->isHovered()) << "left the tabs";
        EXPECT_EQ(brightestIn(CRect(455, 12, 705, 34), zoom), 120);
    }
}

TEST_F(SettingsTabsTest, AnNksHostsLogoSitsAtItsPlaceInItsOwnSize)
{
    addNksLogo(editor, *settings);
    auto* logo = dynamic_cast<CTextLabel*>(settings->getView(settings->getNbViews() - 1));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->getBackground(), nullptr);
    // The logo sits at (768, 496) at exactly its bitmap's size.
    EXPECT_EQ(logo->getViewSize(), CRect(CPoint(768, 496), logo->getBackground()->getSize()));
    EXPECT_GT(logo->getBackground()->getWidth(), 0.0);
}

} // namespace
