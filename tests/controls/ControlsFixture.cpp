/*
 * The brakmor::test counterpart of the control test support. RecordingOwner keeps value reports,
 * MIDI sent from the UI and menu choices in their own lists, as well as in one text log.
 * ControlsTest opens a headless frame on that owner. The text forms match valueEntry and
 * callEntry, so tests build their expected logs with the same helpers.
 */
#include "ControlsFixture.h"

#include "Menu.h"
#include "TestImages.h"

#include <cstdio>

namespace brakmor::test {

void RecordingOwner::valueChanged(CControl* control)
{
    // Values are kept twice: as pairs for numeric checks and as text in the shared log.
    values.emplace_back(control->getTag(), control->getValue());
    log.push_back(valueEntry(control->getTag(), control->getValue()));
}

void RecordingOwner::sendMidiFromUI(int32_t status, int32_t note, int32_t velocity)
{
    midi.push_back({status, note, velocity});
    // Logged as "midi <status> <note> <velocity>", for example "midi 144 60 100".
    log.push_back("midi " + std::to_string(status) + " " + std::to_string(note) + " " + std::to_string(velocity));
}

void RecordingOwner::onMenuItemSelected(Menu* menu, int32_t row)
{
    // A null menu is recorded with an empty name; a real menu is also hidden once a row is chosen.
    chosen.emplace_back(menu ? menu->getName() : "", row);
    if (menu)
        menu->setVisible(false);
}

std::vector<std::string> RecordingOwner::edits() const
{
    std::vector<std::string> out;
    // rfind at position 0 tests only for the prefix, so just the gesture entries come out, in
    // order, such as "begin 22" then "end 22".
    for (const std::string& entry : log)
        if (entry.rfind("begin ", 0) == 0 || entry.rfind("end ", 0) == 0)
            out.push_back(entry);
    return out;
}

std::string valueEntry(int32_t tag, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "value %d %.4f", tag, double(value));
    return text;
}

std::string callEntry(const char* name, int32_t id, float value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %d %.4f", name, id, double(value));
    return text;
}

void ControlsTest::openFrame(const CRect& size)
{
    if (frame)
        frame->close();
    frame = new CFrame(size, &owner);
    ASSERT_TRUE(frame->open(nullptr));
    window = HeadlessFrame::of(frame);
    ASSERT_NE(window, nullptr);
}

void ControlsTest::TearDown()
{
    if (frame)
        frame->close();
    frame = nullptr;
}

std::vector<std::string> ControlsTest::takeLog()
{
    std::vector<std::string> out;
    // The swap leaves the owner's log empty for the next step of the test.
    out.swap(owner.log);
    return out;
}

CBitmap* loadSkinBitmap(const std::string& name)
{
    auto* bitmap = new CBitmap(CResourceDescription(name.c_str()));
    EXPECT_TRUE(bitmap->isLoaded()) << name;
    // Same stem rule as the support helper: the last four characters are cut before the suffixes
    // are added.
    std::string stem = name.substr(0, name.size() - 4);
    for (auto [suffix, scale] : {std::pair{"_1.5x.png", 1.5}, std::pair{"_2x.png", 2.0}}) {
        CBitmap variant{CResourceDescription((stem + suffix).c_str())};
        if (auto image = variant.getPlatformBitmap()) {
            image->setScaleFactor(scale);
            bitmap->addBitmap(image);
        }
    }
    return bitmap;
}

CBitmap* makeBitmap(int w, int h, const std::function<void(cairo_t*)>& paint)
{
    const std::vector<uint8_t> bytes = makePNG(w, h, [&](cairo_t* cr) {
        if (paint)
            paint(cr);
    });
    return new CBitmap(IPlatformBitmap::createFromPNG(bytes.data(), bytes.size()));
}

} // namespace brakmor::test
