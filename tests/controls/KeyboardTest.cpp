// Keyboard: hit tests of all 60 keys, velocities, one note at a time, key states.
#include "ControlsFixture.h"
#include "Keyboard.h"
#include "TestImages.h"

#include <cairo.h>

using namespace VSTGUI;
using brakmor::test::ControlsTest;
using brakmor::test::makePNG;
using brakmor::test::TestResources;
using Midi = brakmor::test::RecordingOwner::Midi;

namespace {

bool isBlackNote(int note)
{
    const int s = note % 12;
    return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
}

// The editor's keyboard: the skin's keys (white 26 x 210, black 18 x 132) in a panel at
// (0, 330), the keyboard at (0, 43) inside it, 910 x 210.
class Keys : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        panel = add(new CViewContainer(CRect(0, 330, 910, 610)));
        CBitmap* white = brakmor::test::loadSkinBitmap("whitekey.png");
        CBitmap* black = brakmor::test::loadSkinBitmap("blackkey.png");
        ASSERT_TRUE(white->isLoaded() && black->isLoaded());
        keyboard = new Keyboard(CRect(0, 43, 910, 253), &owner, &owner, white, black);
        white->forget();
        black->forget();
        panel->addView(keyboard);
    }
    // Frame coordinates of a point of the keyboard.
    static CPoint at(double x, double y) { return CPoint(x, 330 + 43 + y); }
    void press(double x, double y)
    {
        CPoint p = at(x, y);
        window->mouseDown(p);
    }

    CViewContainer* panel = nullptr;
    Keyboard* keyboard = nullptr;
};

TEST_F(Keys, EveryKeyPlaysItsNote)
{
    std::vector<int> whiteNotes, blackNotes;
    for (int n = 36; n < 96; ++n)
        (isBlackNote(n) ? blackNotes : whiteNotes).push_back(n);
    ASSERT_EQ(whiteNotes.size(), 35u);
    ASSERT_EQ(blackNotes.size(), 25u);

    // White keys, below the black ones and between them.
    for (int i = 0; i < 35; ++i) {
        for (double x : {i * 26.0 + 13, i * 26.0 + 9.5, i * 26.0 + 16.5}) {
            for (double y : {150.0, 40.0}) {
                owner.midi.clear();
                press(x, y);
                window->mouseUp(at(x, y));
                ASSERT_EQ(owner.midi.size(), 2u);
                EXPECT_EQ(owner.midi[0].note, whiteNotes[size_t(i)]) << "white " << i << " at " << x << "," << y;
            }
        }
    }
    // Black keys: either half, near the top and near the bottom of the key.
    int j = 0;
    for (int boundary = 1; boundary < 35; ++boundary) {
        if ((boundary - 1) % 7 == 2 || (boundary - 1) % 7 == 6)
            continue;
        for (double x : {boundary * 26.0 - 8, boundary * 26.0 - 1, boundary * 26.0, boundary * 26.0 + 7}) {
            for (double y : {2.0, 131.0}) {
                owner.midi.clear();
                press(x, y);
                window->mouseUp(at(x, y));
                ASSERT_EQ(owner.midi.size(), 2u);
                EXPECT_EQ(owner.midi[0].note, blackNotes[size_t(j)]) << "black " << j << " at " << x << "," << y;
            }
        }
        ++j;
    }
    EXPECT_EQ(j, 25);
}

TEST_F(Keys, VelocityGrowsDownTheKeyAndIsNeverZero)
{
    struct Case {
        double x, y;
        int velocity;
    };
    const std::vector<Case> cases{
        {13, 0, 1},                                               // the very top of a white key would be velocity 0
        {13, 1, 1},   {13, 105, 63},  {13, 209, 126}, {26, 0, 1}, // the very top of a black key
        {26, 66, 63}, {26, 132, 127}, {26, 133, 80},              // just below the black key: white key D
    };
    for (const auto& c : cases) {
        owner.midi.clear();
        press(c.x, c.y);
        window->mouseUp(at(c.x, c.y));
        ASSERT_EQ(owner.midi.size(), 2u);
        EXPECT_EQ(owner.midi[0], (Midi{144, owner.midi[0].note, c.velocity})) << c.x << "," << c.y;
        EXPECT_EQ(owner.midi[1], (Midi{128, owner.midi[0].note, 0}));
    }
}

TEST_F(Keys, GlideSendsOneNoteOffPerNote)
{
    press(13, 150);
    for (double x = 13; x <= 13 + 26 * 10; x += 2)
        window->mouseMoved(at(x, 150), kLButton);
    window->mouseUp(at(13 + 26 * 10, 150));
    // C D E F G A B C D E F from note 36: each on followed by its off before the next on.
    const std::vector<int> expected{36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53};
    ASSERT_EQ(owner.midi.size(), expected.size() * 2);
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(owner.midi[2 * k].status, 144);
        EXPECT_EQ(owner.midi[2 * k].note, expected[k]);
        EXPECT_EQ(owner.midi[2 * k + 1], (Midi{128, expected[k], 0}));
    }
    EXPECT_FALSE(keyboard->isWhiteDown(10));
}

TEST_F(Keys, GlideOverBlackKeysInTheirBand)
{
    press(13, 60);                             // C
    window->mouseMoved(at(24, 60), kLButton);  // C#
    window->mouseMoved(at(30, 60), kLButton);  // still C#
    window->mouseMoved(at(39, 60), kLButton);  // D, between the black keys
    window->mouseMoved(at(39, 150), kLButton); // still D, below the black keys
    window->mouseUp(at(39, 150));
    const std::vector<Midi> expected{{144, 36, 36}, {128, 36, 0},  {144, 37, 57},
                                     {128, 37, 0},  {144, 38, 36}, {128, 38, 0}};
    EXPECT_EQ(owner.midi, expected);
}

TEST_F(Keys, DragPastTheEndsStaysOnTheKeys)
{
    press(900, 150); // the last key, B of the fifth octave
    window->mouseMoved(at(2000, 150), kLButton);
    window->mouseMoved(at(910, -50), kLButton);
    window->mouseMoved(at(-30, 400), kLButton);
    window->mouseUp(at(-30, 400));
    for (const auto& m : owner.midi) {
        EXPECT_GE(m.note, 36);
        EXPECT_LE(m.note, 95);
        if (m.status == 144) {
            EXPECT_GE(m.velocity, 1);
        }
    }
    ASSERT_GE(owner.midi.size(), 2u);
    EXPECT_EQ(owner.midi[0].note, 95);
    EXPECT_EQ(owner.midi.back(), (Midi{128, 36, 0}));
}

TEST_F(Keys, OtherButtonsPlayNothing)
{
    CPoint p = at(13, 150);
    EXPECT_EQ(window->mouseDown(p, kRButton), kMouseEventHandled);
    window->mouseUp(p, kRButton);
    EXPECT_TRUE(owner.midi.empty());
    EXPECT_TRUE(owner.values.empty());
}

TEST_F(Keys, ARightClickDuringAHeldKeyLeavesNoNoteOn)
{
    // Left held on the lowest C, right pressed and let go, in either order with the left release.
    for (bool rightLetGoFirst : {true, false}) {
        SCOPED_TRACE(rightLetGoFirst);
        owner.midi.clear();
        press(13, 150);
        window->mouseDown(at(13, 150), kRButton);
        if (rightLetGoFirst)
            window->mouseUp(at(13, 150), kRButton);
        window->mouseUp(at(13, 150), kLButton);
        if (!rightLetGoFirst)
            window->mouseUp(at(13, 150), kRButton);
        ASSERT_EQ(owner.midi.size(), 2u);
        EXPECT_EQ(owner.midi[0].status, 144);
        EXPECT_EQ(owner.midi[0].note, 36);
        EXPECT_EQ(owner.midi[1], (Midi{128, 36, 0}));
        EXPECT_FALSE(keyboard->isWhiteDown(0));

        // With no button down, moving over the keys plays nothing.
        for (double x = 13; x <= 13 + 26 * 6; x += 13)
            window->mouseMoved(at(x, 150));
        EXPECT_EQ(owner.midi.size(), 2u);
    }
}

TEST_F(Keys, KeyStatesFromTheEngine)
{
    keyboard->setKeyState(144, 61);
    EXPECT_TRUE(keyboard->isBlackDown(14));
    keyboard->setKeyState(144, 30); // below the keyboard
    keyboard->setKeyState(144, 200);
    keyboard->setKeyState(144, -5);
    keyboard->setKeyState(128, 61);
    EXPECT_FALSE(keyboard->isBlackDown(14));
    keyboard->setValue(200.f / 256.f);
    EXPECT_TRUE(keyboard->isWhiteDown(21));
    keyboard->setValue(72.f / 256.f);
    EXPECT_FALSE(keyboard->isWhiteDown(21));
    keyboard->setValue(5.f); // no note, no key
    keyboard->setValue(-5.f);
    EXPECT_TRUE(owner.midi.empty());
    EXPECT_TRUE(owner.values.empty());

    // Shown pressed: the lower frame of the bitmap. The mouse's release clears the engine's keys too.
    keyboard->setKeyState(144, 60);
    frame->idle();
    const CColor up = window->getPixel(13 + 26 * 8, 373 + 180);
    const CColor down = window->getPixel(13 + 26 * 14, 373 + 180);
    EXPECT_NE(up, down);
    press(13, 150);
    EXPECT_TRUE(keyboard->isWhiteDown(0));
    window->mouseUp(at(13, 150));
    EXPECT_FALSE(keyboard->isWhiteDown(14));
}

class KeysOfOtherSizes : public ControlsTest {
protected:
    TestResources images{{{"w.png", makePNG(26, 300, [](cairo_t*) {})}, {"b.png", makePNG(16, 200, [](cairo_t*) {})}}};
};

TEST_F(KeysOfOtherSizes, SizesComeFromTheBitmaps)
{
    auto* white = new CBitmap(CResourceDescription("w.png"));
    auto* black = new CBitmap(CResourceDescription("b.png"));
    add(new Keyboard(CRect(0, 0, 910, 150), &owner, &owner, white, black));
    white->forget();
    black->forget();
    window->click(CPoint(187, 50));
    window->click(CPoint(211, 50));
    const std::vector<Midi> expected{{144, 48, 42}, {128, 48, 0}, {144, 49, 63}, {128, 49, 0}};
    EXPECT_EQ(owner.midi, expected);
}

} // namespace

namespace {

TEST_F(Keys, CopiesShareTheKeyBitmaps)
{
    keyboard->setKeyState(144, 60);
    auto* copy = static_cast<Keyboard*>(keyboard->newCopy());
    EXPECT_TRUE(copy->isWhiteDown(14));
    copy->setKeyState(128, 60);
    EXPECT_TRUE(keyboard->isWhiteDown(14));
    copy->forget();
    frame->idle();
    window->render(); // the original still draws from its bitmaps
}

} // namespace
