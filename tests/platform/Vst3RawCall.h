#pragma once
// Calls a vtable slot the way a C host does: function pointer with the interface as first argument.
template <class R, class... A>
R callSlot(void* self, int slot, A... args)
{
    void** vtable = *static_cast<void***>(self);
    return reinterpret_cast<R (*)(void*, A...)>(vtable[slot])(self, args...);
}
