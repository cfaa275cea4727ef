/*
 * Declares a menu entry whose state lives in a bit set of Flags, read and changed one bit at a
 * time, plus a counted reference on its submenu.
 */
#pragma once
// One entry of a COptionMenu: a title, flags, an optional submenu (referenced) and a tag.
#include "CBaseObject.h"

#include <string>

namespace VSTGUI {

class CBitmap;
class COptionMenu;

class CMenuItem : public CBaseObject {
public:
    // The bits combine; setEnabled and setChecked change only their own bit and keep the others.
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kChecked = 1 << 1, kSeparator = 1 << 2, kTitle = 1 << 3 };

    CMenuItem(UTF8StringPtr title, UTF8StringPtr keycode = nullptr, int32_t keyModifiers = 0, CBitmap* icon = nullptr,
              int32_t flags = kNoFlags);
    CMenuItem(UTF8StringPtr title, COptionMenu* submenu, CBitmap* icon = nullptr);
    ~CMenuItem() override;

    const std::string& getTitle() const { return title; }
    // A null title becomes an empty string, as in both constructors.
    virtual void setTitle(UTF8StringPtr t) { title = t ? t : ""; }
    bool isEnabled() const { return !(flags & kDisabled); }
    // Enabled is stored inverted: enabling clears kDisabled, and disabling sets it.
    void setEnabled(bool state = true) { flags = state ? flags & ~kDisabled : flags | kDisabled; }
    bool isChecked() const { return flags & kChecked; }
    void setChecked(bool state = true) { flags = state ? flags | kChecked : flags & ~kChecked; }
    bool isSeparator() const { return flags & kSeparator; }
    bool isTitle() const { return flags & kTitle; }
    // The item keeps a reference on the submenu.
    void setSubmenu(COptionMenu* menu);
    COptionMenu* getSubmenu() const { return submenu; }
    int32_t getTag() const { return tag; }
    void setTag(int32_t t) { tag = t; }

private:
    std::string title;
    int32_t flags;
    COptionMenu* submenu = nullptr;
    // Stays -1 until setTag is called.
    int32_t tag = -1;
};

} // namespace VSTGUI
