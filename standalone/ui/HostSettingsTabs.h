#pragma once
// Puts the HOST SETTINGS page on the standalone editor's settings page, behind two tabs.
#include "CRect.h"
#include "ControlCallbacks.h"

namespace VSTGUI {
class CBitmap;
class CViewContainer;
} // namespace VSTGUI

class BrakmorEditor;
class HostSettingsView;
class StandaloneHost;

// The host page carries the settings page's own quit and help buttons.
struct HostPageButtons {
    PressCallback onQuit;
    PressCallback onHelp;
};

// Adds the SYNTH SETTINGS / HOST SETTINGS tabs to the settings page and the host page over
// pageSize, hidden; the tabs swap the host page and the rest of the settings page from then on.
HostSettingsView* addHostSettingsTabs(BrakmorEditor& editor, VSTGUI::CViewContainer& settings,
                                      const VSTGUI::CRect& pageSize, StandaloneHost* host,
                                      const HostPageButtons& buttons);
// The NKS label that the settings page shows when an NKS host drives the program.
void addNksLogo(BrakmorEditor& editor, VSTGUI::CViewContainer& settings);
