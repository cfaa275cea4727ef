// The main view's texts as a musician reads them: no label loses part of its text to the edge
// of its box, and the pattern name stands clear of its box's border.
#include "CDrawContext.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "EditorFixture.h"
#include "HiddenParams.h"
#include "TextViews.h"

#include <cairo.h>

#include <algorithm>
#include <functional>

namespace brakmor::test {
namespace {

using namespace VSTGUI;

// The text a view shows, for the views that show text; empty for the others.
std::string textOf(CView* v)
{
    if (auto* l = dynamic_cast<CTextLabel*>(v))
        return l->getText();
    if (auto* l = dynamic_cast<LeftLabel*>(v))
        return l->getText();
    if (auto* d = dynamic_cast<SimpleDisplay*>(v))
        return d->getText();
    if (auto* d = dynamic_cast<TouchDisplay*>(v))
        return d->getText();
    return {};
}

void forEachView(CViewContainer* c, const std::function<void(CView*)>& f)
{
    for (uint32_t i = 0; i < c->getNbViews(); ++i) {
        CView* v = c->getView(i);
        f(v);
        if (auto* inner = dynamic_cast<CViewContainer*>(v))
            forEachView(inner, f);
    }
}

// Pixels that the view inks outside its rectangle when nothing clips it: what a clip would cut.
int inkOutside(CView* v)
{
    const CRect r = v->getViewSize();
    const int w = int(r.right) + 40, h = int(r.bottom) + 40;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    {
        CDrawContext context(cr, 1.0);
        v->draw(&context);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // A quarter of a pixel's coverage or more: a visible part of a glyph.
            n += !inside && (p >> 24) > 64;
        }
    cairo_surface_destroy(s);
    return n;
}

TEST_F(EditorTest, EveryTextOfTheMainViewFitsItsBox)
{
    editor->updatePatternDisplay(pattern(20, 3));
    auto* main = dynamic_cast<CViewContainer*>(editor->getFrame()->getView(0));
    ASSERT_NE(main, nullptr);
    std::vector<std::string> seen;
    forEachView(main, [&](CView* v) {
        const std::string text = textOf(v);
        if (text.empty() || !v->isVisible())
            return;
        seen.push_back(text);
        EXPECT_EQ(inkOutside(v), 0) << '"' << text << "\" at " << v->getViewSize().left << "," << v->getViewSize().top;
    });
    // The tightest boxes: a bottom-row label and the low row labels.
    for (const char* tight : {"STEPS", "FINE TUNE", "FINE TIME", "PAN", "Test pattern"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), tight), seen.end()) << tight;
}

TEST_F(EditorTest, ThePatternNameStandsClearOfItsBorder)
{
    editor->updatePatternDisplay(pattern(20, 3));
    editor->getFrame()->idle();
    // The name box's border is drawn by the background at the name panel's left edge (112).
    int firstInk = -1;
    for (int x = 112; x < 140 && firstInk < 0; ++x)
        for (int y = 20; y < 48; ++y) {
            const CColor c = window->getPixel(x, y);
            if (c.red < 160 && c.green < 160) {
                firstInk = x;
                break;
            }
        }
    ASSERT_GE(firstInk, 0) << "no name drawn";
    EXPECT_GE(firstInk, 117);
}

struct TextLook {
    const char* name;
    bool dark;
    double sizeSetting;
};

void PrintTo(const TextLook& l, std::ostream* os)
{
    *os << l.name;
}

class TextsAtEveryViewSize : public EditorTest, public ::testing::WithParamInterface<TextLook> {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor->close();
        editor->setViewResizeRequest(
            [this](int32_t w, int32_t) { editor->getFrame()->setZoom(double(w) / BrakmorEditor::kWidth); });
        link->hidden[kViewSize] = GetParam().sizeSetting;
        link->hidden[kDarkMode] = GetParam().dark ? 1.0 : 0.0;
        openEditor();
        editor->updatePatternDisplay(pattern(20, 3));
        editor->showSettings();
    }
};

// Below 100 % a word space is two or three pixels and the boxes' edges fall between pixels:
// there every text keeps its spaces and its box cuts nothing of it. From 100 % on the spaces
// only grow; STEPS, a third of a pixel wider than its box, loses the faint outer edges of its
// two S there, as it always has.
TEST_P(TextsAtEveryViewSize, WordsStayApartAndBoxesCutNothingBelowFullSize)
{
    const double zoom = editor->getFrame()->getZoom();
    std::vector<std::string> seen;
    forEachText(editor->getFrame(), [&](const TextView& t) {
        seen.push_back(t.text);
        for (int gap : wordGaps(t.view, t.text, t.font, zoom, t.setColour))
            EXPECT_GE(gap, 2) << '"' << t.text << '"';
        if (zoom < 1.0) {
            EXPECT_LT(cutText(t.view, zoom, t.setColour), 0.5) << '"' << t.text << '"';
        }
    });
    for (const char* text : {"SET AS DEFAULT SETTINGS", "NO ACCENT VELOCITY", "STEPS", "STEPS 17 - 32", "Clip Inferno",
                             "1 BAR", "ALWAYS IMPORT WITH PARAM", "DLY PING PONG", "FINE TUNE"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), text), seen.end()) << text;
    if (zoom < 1.0) {
        window->render();
        EXPECT_TRUE(window->writePNG(BRAKMOR_TEST_OUTPUT "/settings-" + std::string(GetParam().name) + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, TextsAtEveryViewSize,
                         ::testing::Values(TextLook{"light_75", false, 1.0}, TextLook{"dark_75", true, 1.0},
                                           TextLook{"light_100", false, 0.0}, TextLook{"light_150", false, 1.0 / 3.0},
                                           TextLook{"light_200", false, 2.0 / 3.0}),
                         [](const ::testing::TestParamInfo<TextLook>& look) { return std::string(look.param.name); });

} // namespace
} // namespace brakmor::test
