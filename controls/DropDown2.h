#pragma once
// A drop-down list whose entries carry an id besides their label, for lists of things the
// program finds at run time (devices, ports): it shows a placeholder ("Empty" unless set) while
// empty and can be emptied and refilled.
#include "DropDown.h"

#include <optional>
#include <string>
#include <vector>

struct DropDown2Entry {
    std::string label;
    int32_t id;
};

class DropDown2 : public DropDown {
public:
    DropDown2(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    void addEntry(std::string label, int32_t id);
    void clearEntries();
    std::optional<DropDown2Entry> getSelectedEntry() const;
    std::optional<DropDown2Entry> getEntry(int32_t i) const;
    // Shows the first entry with the id, without telling the listener; an unknown id changes nothing.
    void selectById(int32_t id);
    void setAccentColor(const VSTGUI::CColor& colour) { setFontColor(colour); }
    void setPlaceholder(std::string text)
    {
        placeholder = std::move(text);
        invalid();
    }
    // Closes an open list without a choice.
    void requestShrink();

    // A value outside 0..1 shows the nearest end of the list.
    void setValue(float x) override;
    VSTGUI::CView* newCopy() const override { return new DropDown2(*this); }

private:
    std::vector<int32_t> ids; // beside the base's labels, entry by entry
};
