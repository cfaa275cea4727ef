/*
 * Keeps one id per entry in ids, in step with the base's labels: addEntry and clearEntries change
 * both lists together, and getEntry pairs label and id by index.
 */
#include "DropDown2.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

DropDown2::DropDown2(const CRect& size, IControlListener* listener, int32_t tag) : DropDown(size, listener, tag)
{
    placeholder = "Empty";
}

void DropDown2::addEntry(std::string label, int32_t id)
{
    DropDown::addEntry(std::move(label));
    ids.push_back(id);
}

void DropDown2::clearEntries()
{
    removeAllEntries();
    ids.clear();
}

std::optional<DropDown2Entry> DropDown2::getSelectedEntry() const
{
    return getEntry(getSelected());
}

std::optional<DropDown2Entry> DropDown2::getEntry(int32_t i) const
{
    // Out of range, including the selection of an empty list, gives no entry.
    if (i < 0 || i >= int32_t(ids.size()))
        return std::nullopt;
    return DropDown2Entry{entryText(i), ids[size_t(i)]};
}

void DropDown2::selectById(int32_t id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end())
        showEntry(int32_t(it - ids.begin()));
}

void DropDown2::requestShrink()
{
    if (isOpen())
        closeList(0);
}

void DropDown2::setValue(float x)
{
    if (getCount() < 1 || std::isnan(x))
        return;
    // The index a value names; the small allowance keeps i / (n - 1) on entry i.
    const float position = std::clamp(x, 0.f, 1.f) * float(getCount() - 1);
    // Example: 3 entries and x = 0.5 give 1.0, entry 1; a product a hair below a whole number
    // still lands on it.
    showEntry(int32_t(position + 1e-4f));
}
