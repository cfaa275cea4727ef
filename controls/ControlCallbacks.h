#pragma once
// Editor operations bound into the controls when the editor builds its views. A callback that
// was never bound is skipped.
#include "CPoint.h"

#include <cstdint>
#include <functional>
#include <utility>

// (id or column, new value) from a push button.
using ValueCallback = std::function<void(int32_t id, float value)>;
// (tag or id, where the mouse was) on a right click.
using RightClickCallback = std::function<void(int32_t id, VSTGUI::CPoint& where)>;
// An effective left press.
using PressCallback = std::function<void()>;

template <typename Callback, typename... Args>
void callIfSet(const Callback& callback, Args&&... args)
{
    if (callback)
        callback(std::forward<Args>(args)...);
}
