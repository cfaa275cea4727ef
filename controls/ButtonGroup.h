#pragma once
// Keeps one push button of a group on, like radio buttons. With latch, the selected member
// ignores clicks and setValue until another member is selected.
class PushButton;

class ButtonGroup {
public:
    ButtonGroup() = default;

    // Called by a member when it is turned on (or off, which changes nothing).
    void select(PushButton* button, bool on);
    PushButton* getSelected() const { return selected; }

private:
    PushButton* selected = nullptr;
    bool latch = true;
};
