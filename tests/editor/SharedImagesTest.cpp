// Editors share the decoded skin images: a second editor or a reopen decodes nothing, and an
// editor going away leaves the others' images whole.
#include "EditorFixture.h"
#include "IPlatformBitmap.h"

#include <cairo.h>
#include <cstring>

namespace brakmor::test {
namespace {

// Renders the headless frame, then copies its whole Cairo image surface (stride times height
// bytes, row padding included) so two frames can be compared byte for byte.
std::vector<unsigned char> pixels(VSTGUI::HeadlessFrame* window)
{
    window->render();
    cairo_surface_t* s = window->getSurface();
    const unsigned char* d = cairo_image_surface_get_data(s);
    return {d, d + size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s))};
}

TEST_F(EditorTest, EditorsShareTheDecodedImagesAndKeepThemWhenOneCloses)
{
    // The fixture's editor is already open, so its pixels and the band count taken here are the
    // baseline; any later unpacking would raise the count above decoded.
    const std::vector<unsigned char> shown = pixels(window);
    const size_t decoded = VSTGUI::unpackedBandCount();

    // The second editor gets its own link that carries the same parameters, so a pixel difference
    // can only come from the images.
    auto otherLink = std::make_unique<RecordingLink>();
    otherLink->params = link->params;
    GestureForwarder otherForwarder;
    otherForwarder.link = otherLink.get();
    auto other = std::make_unique<BrakmorEditor>(std::move(otherLink));
    ASSERT_TRUE(other->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &otherForwarder));
    VSTGUI::HeadlessFrame* otherWindow = VSTGUI::HeadlessFrame::of(other->getFrame());
    EXPECT_EQ(pixels(otherWindow), shown);
    EXPECT_EQ(VSTGUI::unpackedBandCount(), decoded) << "the second editor unpacked again";

    // The first editor is closed and destroyed before the second redraws. The whole-window
    // invalidation forces a full repaint, so images that left with the first editor would show up.
    editor->close();
    editor.reset();
    otherWindow->invalidRect(VSTGUI::CRect(0, 0, otherWindow->getWidth(), otherWindow->getHeight()));
    EXPECT_EQ(pixels(otherWindow), shown) << "the first editor took images with it";

    other->close();
    // The same editor and forwarder are reopened, and the frame is fetched again through getFrame
    // rather than reusing otherWindow.
    ASSERT_TRUE(other->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &otherForwarder));
    EXPECT_EQ(pixels(VSTGUI::HeadlessFrame::of(other->getFrame())), shown);
    EXPECT_EQ(VSTGUI::unpackedBandCount(), decoded) << "the reopen unpacked again";
}

} // namespace
} // namespace brakmor::test
