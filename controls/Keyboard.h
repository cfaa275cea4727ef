#pragma once
// The on-screen piano of the keyboard panel: 35 white and 25 black keys from note 36 up. The
// mouse plays one note at a time through its owner's sendMidiFromUI, the velocity growing
// from the top of a key to its bottom; the editor lights the keys of the notes the engine
// reports through setKeyState.
#include "CControl.h"
#include "ControlOwner.h"

#include <array>

class Keyboard : public VSTGUI::CControl {
public:
    // Both bitmaps hold two frames stacked: the key up above, pressed below.
    Keyboard(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, ControlOwner* owner,
             VSTGUI::CBitmap* whiteKeyBitmap, VSTGUI::CBitmap* blackKeyBitmap);
    Keyboard(const Keyboard& other);
    ~Keyboard() override;

    // Status 144 shows the note's key pressed, 128 released; other statuses change nothing.
    void setKeyState(int status, int note);
    void setKeyCount(int32_t count) { keyCount = count; }

    // The key under a point (view coordinates): its index (white 0..34, or black = the white
    // key to its left), whether it is black, its note and the velocity of a press there.
    struct KeyHit {
        int32_t index;
        bool black;
        int32_t note;
        int32_t velocity;
    };
    KeyHit keyAt(const VSTGUI::CPoint& where) const;
    bool isWhiteDown(int32_t i) const { return i >= 0 && i < 128 && whiteDown[size_t(i)]; }
    bool isBlackDown(int32_t j) const { return j >= 0 && j < 64 && blackDown[size_t(j)]; }

    VSTGUI::CView* newCopy() const override { return new Keyboard(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // x * 256 below 128 releases note x * 256, else presses note x * 256 - 128. Not stored.
    void setValue(float x) override;

private:
    KeyHit keyAtOffset(int32_t x, int32_t y) const;
    int32_t noteOf(int32_t index, bool black) const;
    void allKeysUp();
    void showPressed(const KeyHit& key);
    void sendNoteOn(const KeyHit& key);
    // Clears the lowest note still on and sends its note-off.
    void sendFirstNoteOff();

    VSTGUI::CBitmap* whiteKeyBitmap;
    VSTGUI::CBitmap* blackKeyBitmap;
    int32_t whiteKeyCount = 35;
    int32_t keyCount = 60;
    int32_t whiteKeyWidth = 0;
    int32_t blackKeyWidth = 0;
    int32_t whiteKeyHeight = 0;
    int32_t blackKeyHeight = 0;
    std::array<bool, 128> whiteDown{};
    std::array<bool, 64> blackDown{};
    int32_t lastKey = 0;
    bool onBlackKey = false;
    static constexpr std::array<int32_t, 7> whiteSemitones{0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int32_t, 7> blackSemitones{1, 3, -1, 6, 8, 10, -1};
    static constexpr std::array<int32_t, 12> semitonePositions{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    int32_t lowestNote = 36;
    std::array<bool, 128> noteOn{};
    bool mouseDown = false;
    ControlOwner* owner;
};
