// The editor in a real window on a private X server, played with real button presses: a right
// click while the left button holds a knob or a key leaves the hold to the left button, so the
// knob's edit ends and the key's note stops when the left button is let go, or when the editor
// closes under the held key.
#include "EditorWindowFixture.h"

namespace brakmor::test {

namespace {

class HeldControlsWindow : public EditorWindowFixture {
protected:
    void open(double syncType)
    {
        openEditor([&](RecordingLink& l) { l.params[kSyncType] = syncType; });
        link->log.clear();
    }
    void moveTo(int x, int y)
    {
        EditorWindowFixture::moveTo(x, y);
        runFor(30);
    }
    // The link's entries that start with the prefix, once the loop has been idle a while.
    std::vector<std::string> entries(const std::string& prefix)
    {
        runFor(200);
        std::vector<std::string> out;
        for (const std::string& l : link->log)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    bool logged(const std::string& entry, bool asPrefix = false)
    {
        for (const std::string& l : link->log)
            if (asPrefix ? l.rfind(entry, 0) == 0 : l == entry)
                return true;
        return false;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(HeldControlsWindow, ARightClickDuringAKnobDragLeavesTheEditWhole)
{
    open(1.0 / 3.0);
    if (HasFatalFailure())
        return;
    // The volume knob, (20, 15) to (84, 79), dragged up with a right click on the way.
    moveTo(52, 70);
    client->press(1);
    moveTo(52, 60);
    client->press(3);
    moveTo(52, 50);
    client->release(3);
    moveTo(52, 40);
    client->release(1);
    ASSERT_TRUE(runUntil([&] { return logged("end 0"); })) << "the knob's edit never ended";
    EXPECT_EQ(entries("begin"), (Log{"begin 0"}));
    EXPECT_EQ(entries("end"), (Log{"end 0"}));
    EXPECT_GT(link->params[kVolume], 0.2);

    // The next drag is an edit of its own.
    link->log.clear();
    const double before = link->params[kVolume];
    moveTo(52, 40);
    client->press(1);
    moveTo(52, 30);
    client->release(1);
    ASSERT_TRUE(runUntil([&] { return logged("end 0"); }));
    EXPECT_EQ(entries("begin"), (Log{"begin 0"}));
    EXPECT_GT(link->params[kVolume], before);
}

TEST_F(HeldControlsWindow, ARightClickDuringAHeldKeyLeavesNoNoteOn)
{
    open(2.0 / 3.0); // MIDI In: the keyboard is shown
    if (HasFatalFailure())
        return;
    // The lowest C, well below the black keys: the keyboard lies at (0, 373) in the window.
    moveTo(13, 523);
    client->press(1);
    runFor(50);
    client->press(3);
    runFor(50);
    client->release(3);
    runFor(50);
    client->release(1);
    ASSERT_TRUE(runUntil([&] { return logged("binary midiFromUI 128 36 0"); })) << "note 36 was left on";

    // No button down: moving over the keys plays nothing.
    for (int x = 13; x < 300; x += 26)
        moveTo(x, 523);
    const Log midi = entries("binary midiFromUI");
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_EQ(midi[0].rfind("binary midiFromUI 144 36 ", 0), 0u) << midi[0];
    EXPECT_EQ(midi[1], "binary midiFromUI 128 36 0");
    client->grab(window).writePNG(outputPath("held-key-after-right-click-x11.png"));
}

TEST_F(HeldControlsWindow, AKeyHeldWhenTheEditorClosesStops)
{
    open(2.0 / 3.0);
    if (HasFatalFailure())
        return;
    moveTo(13, 523);
    client->press(1);
    ASSERT_TRUE(runUntil([&] { return logged("binary midiFromUI 144 36 ", true); }));
    editor->close();
    client->release(1);
    runFor(100);
    EXPECT_EQ(entries("binary midiFromUI 128"), (Log{"binary midiFromUI 128 36 0"}));
}

} // namespace brakmor::test
