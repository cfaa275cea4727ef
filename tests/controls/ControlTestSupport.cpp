/*
 * Helpers for control tests in the controls_test namespace: a RecordingEditor that logs value
 * reports in the same text form as the expected entries, a fixture that opens a CFrame on it
 * headlessly and closes it in TearDown, and bitmap builders. The log is shared by every source,
 * and takeLog hands over everything and leaves it empty.
 */
#include "ControlTestSupport.h"
#include "TestImages.h"

#include <cairo.h>
#include <cstdio>
#include <filesystem>

namespace controls_test {

std::string valueEntry(int32_t tag, float value)
{
    char text[64];
    // Four decimals, so 1.f logs as "value 22 1.0000"; tests build the expected text with
    // valueEntry rather than writing it out.
    std::snprintf(text, sizeof text, "value %d %.4f", tag, double(value));
    return text;
}

std::string callEntry(const char* name, int32_t id, float value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %d %.4f", name, id, double(value));
    return text;
}

void RecordingEditor::valueChanged(CControl* control)
{
    log.push_back(valueEntry(control->getTag(), control->getValue()));
}

void ControlTest::openFrame(const CRect& size)
{
    // Reopening closes the previous frame first, so only one frame is open at a time.
    if (frame)
        frame->close();
    frame = new CFrame(size, &editor);
    ASSERT_TRUE(frame->open(nullptr));
    window = HeadlessFrame::of(frame);
    ASSERT_NE(window, nullptr);
}

void ControlTest::TearDown()
{
    if (frame)
        frame->close();
    frame = nullptr;
}

std::vector<std::string> ControlTest::takeLog()
{
    std::vector<std::string> out;
    out.swap(editor.log);
    return out;
}

CBitmap* loadSkinBitmap(const std::string& name)
{
    auto* bitmap = new CBitmap(CResourceDescription(name.c_str()));
    EXPECT_TRUE(bitmap->isLoaded()) << name;
    // Drops a four-character extension: "knob.png" gives "knob", and then "knob_1.5x.png" and
    // "knob_2x.png" are tried.
    std::string stem = name.substr(0, name.size() - 4);
    for (auto [suffix, scale] : {std::pair{"_1.5x.png", 1.5}, std::pair{"_2x.png", 2.0}}) {
        CBitmap variant{CResourceDescription((stem + suffix).c_str())};
        // A variant that does not load is skipped; only the loaded ones join, each with its scale
        // factor.
        if (auto image = variant.getPlatformBitmap()) {
            image->setScaleFactor(scale);
            bitmap->addBitmap(image);
        }
    }
    return bitmap;
}

CBitmap* makeBitmap(int w, int h, const std::function<void(cairo_t*)>& paint)
{
    const std::vector<uint8_t> bytes = brakmor::test::makePNG(w, h, [&](cairo_t* cr) {
        if (paint)
            paint(cr);
    });
    return new CBitmap(IPlatformBitmap::createFromPNG(bytes.data(), bytes.size()));
}

std::string testOutputPath(const std::string& fileName)
{
    std::filesystem::path dir(BRAKMOR_TEST_OUTPUT);
    // create_directories leaves an existing directory as it is, so every call can make it.
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

} // namespace controls_test
