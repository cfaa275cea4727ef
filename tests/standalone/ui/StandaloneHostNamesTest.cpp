// The program's editor under hosts other than its own: the host's name decides whether the
// skin's backgrounds outlive the views that show them.
#include <gtest/gtest.h>

#include "CBitmap.h"
#include "CViewContainer.h"
#include "EditorParts.h"
#include "StandaloneEditor.h"
#include "StandaloneRig.h"

using brakmor::test::EditorParts;

namespace {

using namespace VSTGUI;

struct HostName {
    const char* vendor;
    const char* product;
    bool keeps;
};

TEST(StandaloneHostNames, AbletonAndMaschineKeepTheSkinBackgrounds)
{
    const HostName cases[] = {
        {"Ableton", "Live 12", true},
        {"Native Instruments", "Maschine 2", true},
        {"", "MASCHINE", true},
        {"Renoise", "Renoise", false},
        {"Bitwig", "Bitwig Studio", false},
        {"Veldrinax", "Gobrin Host v1.2", false}, // the program's own host
        {"", "", false},
    };
    for (const HostName& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + c.product);
        StandaloneRig rig(false, [&c](Vst2TestHost& host) {
            host.vendor = c.vendor;
            host.product = c.product;
        });
        auto* editor = new StandaloneEditor(rig.object, PlatformType::kDefaultNative); // the object owns it
        ASSERT_TRUE(editor->open(nullptr));
        BrakmorEditor& view = editor->getEditor();
        const int32_t held = c.keeps ? 2 : 1; // the view's reference, and the one kept for the host

        for (float dark : {1.f, 0.f}) {
            view.applyDarkMode(dark);
            CBitmap* background = EditorParts(view).mainView()->getBackground();
            CBitmap* piano = EditorParts(view).keyboardPanel()->getBackground();
            ASSERT_NE(background, nullptr);
            ASSERT_NE(piano, nullptr);
            EXPECT_EQ(background->getNbReference(), held) << dark;
            EXPECT_EQ(piano->getNbReference(), held) << dark;
        }
        // Switched away and back, a kept host's background is the one it had.
        CBitmap* light = EditorParts(view).mainView()->getBackground();
        light->remember();
        view.applyDarkMode(1.f);
        EXPECT_EQ(light->getNbReference(), c.keeps ? 2 : 1);
        view.applyDarkMode(0.f);
        EXPECT_EQ(EditorParts(view).mainView()->getBackground() == light, c.keeps);
        light->forget();
        rig.host.dispatch(effEditClose);
    }
}

} // namespace
