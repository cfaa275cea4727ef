#include "DropDown2.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

DropDown2::DropDown2(const CRect& size, IControlListener* listener, int32_t tag) : DropDown(size, listener, tag) {}

void DropDown2::addEntry(std::string label, int32_t id)
{
    DropDown::addEntry(label);
    items.push_back({std::move(label), id});
}

void DropDown2::clearEntries()
{
    removeAllEntries();
    items.clear();
}

std::optional<DropDown2Entry> DropDown2::getSelectedEntry() const
{
    return getEntry(getSelected());
}

std::optional<DropDown2Entry> DropDown2::getEntry(int32_t i) const
{
    if (i < 0 || i >= int32_t(items.size()))
        return std::nullopt;
    return items[size_t(i)];
}

void DropDown2::selectById(int32_t id)
{
    const auto it = std::find_if(items.begin(), items.end(), [id](const DropDown2Entry& e) { return e.id == id; });
    if (it != items.end())
        showEntry(int32_t(it - items.begin()));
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
    showEntry(int32_t(position + 1e-4f));
}
